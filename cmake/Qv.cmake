# Helpers shared by the folder CMakeLists files.

# Sources named after NO_UNITY are compiled on their own in a unity build
# (names at file scope that clash with a neighbour's).
function(qv_no_unity)
  foreach(f ${ARGN})
    set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/${f} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()

# qv_folder_library(<name> [CORE] [RECURSE] [EXCLUDE <subdir>...] [DEPS <targets>...]
#                   [NO_UNITY <files>...])
# One static library from the sources of the current folder. Sources are
# found by glob so that adding a unit needs no edit here. A folder with no
# sources yet becomes an interface library so that its dependents still link.
# CORE marks a library of the widget-free core: qv_check_core (called once
# every target is defined) fails the configure when it or anything it links
# pulls Qt Widgets, or when one of its sources includes a Qt Widgets header.
function(qv_folder_library name)
  cmake_parse_arguments(ARG "CORE;RECURSE" "" "EXCLUDE;DEPS;NO_UNITY" ${ARGN})
  qv_no_unity(${ARG_NO_UNITY})
  if(ARG_RECURSE)
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
         ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
         ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  else()
    file(GLOB srcs CONFIGURE_DEPENDS
         ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
         ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  endif()
  foreach(ex ${ARG_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${ex}/")
  endforeach()
  set(has_cpp FALSE)
  foreach(s ${srcs})
    if(s MATCHES "\\.cpp$")
      set(has_cpp TRUE)
    endif()
  endforeach()
  if(has_cpp)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    target_precompile_headers(${name} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch.h)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
  if(ARG_CORE)
    set_property(GLOBAL APPEND PROPERTY QV_CORE_LIBRARIES ${name})
    set_property(TARGET ${name} PROPERTY QV_CORE_SOURCES ${srcs})
  endif()
endfunction()

# The Qt modules a core library may link. Qt's print support links Qt
# Widgets itself (its dialogs) and brings their headers into every source
# of a library that links it, so only the page printer's library
# (QV_CORE_PRINT_LIBRARY) may link it.
set(QV_CORE_QT_MODULES Qt6::Core Qt6::Gui Qt6::Network Qt6::Xml)
set(QV_CORE_PRINT_LIBRARY qv_pageprinter)

# _qv_core_offender(<var> <target> <chain>): the first link chain from
# <target> to a Qt module other than QV_CORE_QT_MODULES, or empty. Only the
# project's own targets are walked: Qt's modules are judged by name.
function(_qv_core_offender var target chain)
  set(${var} "" PARENT_SCOPE)
  get_property(seen GLOBAL PROPERTY _QV_CORE_SEEN)
  if(target IN_LIST seen)
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY _QV_CORE_SEEN ${target})
  get_target_property(type ${target} TYPE)
  set(links "")
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(more ${target} LINK_LIBRARIES)
    if(more)
      list(APPEND links ${more})
    endif()
  endif()
  get_target_property(more ${target} INTERFACE_LINK_LIBRARIES)
  if(more)
    list(APPEND links ${more})
  endif()
  foreach(item ${links})
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
    if(item MATCHES "^Qt6?::")
      string(REGEX REPLACE "^Qt6?::" "Qt6::" module "${item}")
      if(NOT module IN_LIST _qv_core_allowed)
        set(${var} "${chain} -> ${item}" PARENT_SCOPE)
        return()
      endif()
    elseif(TARGET ${item})
      get_target_property(imported ${item} IMPORTED)
      if(NOT imported)
        _qv_core_offender(found ${item} "${chain} -> ${item}")
        if(found)
          set(${var} "${found}" PARENT_SCOPE)
          return()
        endif()
      endif()
    endif()
  endforeach()
endfunction()

# qv_check_core(): fails the configure when a CORE library links (directly
# or through any library it links) a Qt module other than QV_CORE_QT_MODULES,
# or when one of its own sources includes a Qt Widgets header. Libraries
# named in QV_CORE_PENDING are not held to it yet; one of them that would
# pass fails the configure too, so that it comes off the list.
function(qv_check_core)
  get_property(libs GLOBAL PROPERTY QV_CORE_LIBRARIES)
  get_target_property(widget_dirs Qt6::Widgets INTERFACE_INCLUDE_DIRECTORIES)
  set(widget_headers QtWidgets)
  foreach(dir ${widget_dirs})
    if(dir MATCHES "/QtWidgets$")
      file(GLOB names RELATIVE ${dir} ${dir}/Q*)
      list(APPEND widget_headers ${names})
    endif()
  endforeach()
  list(FILTER widget_headers EXCLUDE REGEX "\\.h$")
  set(problems "")
  foreach(lib ${libs})
    set(mine "")
    set_property(GLOBAL PROPERTY _QV_CORE_SEEN "")
    set(_qv_core_allowed ${QV_CORE_QT_MODULES})
    if(lib STREQUAL QV_CORE_PRINT_LIBRARY)
      list(APPEND _qv_core_allowed Qt6::PrintSupport)
    endif()
    _qv_core_offender(chain ${lib} ${lib})
    if(chain)
      string(APPEND mine "\n  ${lib} links ${chain}")
    endif()
    get_target_property(srcs ${lib} QV_CORE_SOURCES)
    foreach(src ${srcs})
      if(NOT src MATCHES "\\.(h|cpp)$")
        continue()
      endif()
      file(STRINGS ${src} lines REGEX "^[ \t]*#[ \t]*include[ \t]*<Q")
      foreach(line ${lines})
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*<(QtWidgets/)?([A-Za-z0-9_]+)(\\.h)?>.*$" "\\2" header "${line}")
        if(header IN_LIST widget_headers OR line MATCHES "<QtWidgets[/>]")
          string(STRIP "${line}" line)
          file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${src})
          string(APPEND mine "\n  ${lib}: ${rel} has ${line}")
          break()
        endif()
      endforeach()
    endforeach()
    if(lib IN_LIST QV_CORE_PENDING)
      if(NOT mine)
        string(APPEND problems "\n  ${lib} uses no Qt Widgets any more: take it off QV_CORE_PENDING")
      endif()
    else()
      string(APPEND problems "${mine}")
    endif()
  endforeach()
  if(problems)
    message(FATAL_ERROR "Core libraries must not use Qt Widgets (the windows go in a ui/ folder):${problems}")
  endif()
endfunction()

set(QV_TEST_OPTIMIZE "-O1" CACHE STRING "Optimisation of the test suites' own code in a Release build")

# qv_test_suite(<folder> DEPS <targets>... [APP core|gui|widgets] [NO_UNITY <files>...])
# One GoogleTest executable from tests/<folder>/*.cpp, each test registered
# with ctest. Tests run offscreen with private settings folders (see
# tests/support/TestMain.cpp) under the application object APP names: a
# QCoreApplication, a QGuiApplication or (unless told) a QApplication.
function(qv_test_suite folder)
  cmake_parse_arguments(ARG "" "APP" "DEPS;NO_UNITY" ${ARGN})
  if(NOT ARG_APP)
    set(ARG_APP widgets)
  endif()
  if(NOT ARG_APP MATCHES "^(core|gui|widgets)$")
    message(FATAL_ERROR "qv_test_suite(${folder}): APP must be core, gui or widgets")
  endif()
  qv_no_unity(${ARG_NO_UNITY})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  if(NOT srcs)
    return()
  endif()
  set(exe test_${folder})
  add_executable(${exe} ${srcs})
  set_target_properties(${exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${exe} PRIVATE ${ARG_DEPS} qv_testmain_${ARG_APP} GTest::gtest GTest::gmock)
  target_compile_definitions(${exe} PRIVATE
    QV_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures"
    QV_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    QV_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  target_precompile_headers(${exe} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch.h)
  # Test code at -O1 in a Release build: the suites are about half of a clean
  # build, -O1 compiles them a third faster than -O3, and their time goes to
  # the libraries they call, which stay at -O3.
  target_compile_options(${exe} PRIVATE $<$<CONFIG:Release>:${QV_TEST_OPTIMIZE}>)
  # A test file keeps its fixtures in an anonymous namespace. In a unity
  # batch the file is #included into the batch's source, so GCC takes it for
  # a header and warns that TEST_F's classes derive from a file-local type;
  # the namespace is still private to the one translation unit.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${exe} PRIVATE -Wno-subobject-linkage)
  endif()
  include(GoogleTest)
  gtest_discover_tests(${exe}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    # One environment entry: a list here would split into property names
    # and swallow TIMEOUT and LABELS (the test main sets 96 dpi itself).
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300 LABELS ${folder})
endfunction()

# qv_tool(<name> DEPS <targets>...): a developers' program in build/bin.
# Linked --as-needed: a shared library the program calls nothing of (Qt's
# print support, which loads Qt Widgets) is not loaded with it.
function(qv_tool name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_link_options(${name} PRIVATE LINKER:--as-needed)
endfunction()

# Adds every sub-folder that has a CMakeLists.txt.
function(qv_add_subfolders)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt
       AND NOT child IN_LIST QV_SKIP_SUBFOLDERS)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# qv_targets_under(<var> <dir>): the build targets defined in <dir> and the
# folders below it.
function(qv_targets_under var dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    qv_targets_under(more ${sub})
    list(APPEND targets ${more})
  endforeach()
  set(${var} ${targets} PARENT_SCOPE)
endfunction()
