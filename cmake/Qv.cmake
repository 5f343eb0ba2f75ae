# Helpers shared by the folder CMakeLists files.

# Sources named after NO_UNITY are compiled on their own in a unity build
# (names at file scope that clash with a neighbour's).
function(qv_no_unity)
  foreach(f ${ARGN})
    set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/${f} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()

# qv_folder_library(<name> [RECURSE] [EXCLUDE <subdir>...] [DEPS <targets>...]
#                   [NO_UNITY <files>...])
# One static library from the sources of the current folder. Sources are
# found by glob so that adding a unit needs no edit here. A folder with no
# sources yet becomes an interface library so that its dependents still link.
function(qv_folder_library name)
  cmake_parse_arguments(ARG "RECURSE" "" "EXCLUDE;DEPS;NO_UNITY" ${ARGN})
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
endfunction()

set(QV_TEST_OPTIMIZE "-O1" CACHE STRING "Optimisation of the test suites' own code in a Release build")

# qv_test_suite(<folder> DEPS <targets>... [NO_UNITY <files>...])
# One GoogleTest executable from tests/<folder>/*.cpp, each test registered
# with ctest. Tests run offscreen with private settings folders (see
# tests/support/TestMain.cpp).
function(qv_test_suite folder)
  cmake_parse_arguments(ARG "" "" "DEPS;NO_UNITY" ${ARGN})
  qv_no_unity(${ARG_NO_UNITY})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  if(NOT srcs)
    return()
  endif()
  set(exe test_${folder})
  add_executable(${exe} ${srcs})
  set_target_properties(${exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${exe} PRIVATE ${ARG_DEPS} qv_testmain GTest::gtest GTest::gmock)
  target_compile_definitions(${exe} PRIVATE
    QV_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures"
    QV_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    QV_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  target_precompile_headers(${exe} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch.h)
  # Test code at -O1 in a Release build: the suites are about half of a clean
  # build, -O1 compiles them a third faster than -O3, and their time goes to
  # the libraries they call, which stay at -O3.
  target_compile_options(${exe} PRIVATE $<$<CONFIG:Release>:${QV_TEST_OPTIMIZE}>)
  include(GoogleTest)
  gtest_discover_tests(${exe}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    # One environment entry: a list here would split into property names
    # and swallow TIMEOUT and LABELS (the test main sets 96 dpi itself).
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300 LABELS ${folder})
endfunction()

# qv_tool(<name> DEPS <targets>...): a developers' program in build/bin.
function(qv_tool name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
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
