# cmake "-DTOOLS=<program>|<program>..." -P NoWidgets.cmake: fails when ldd shows that a
# program loads Qt Widgets.
#
# PENDING would name a tool that still does, while a move is under way (Qt
# PrintSupport loads Qt Widgets, and only printing/pageprinter links it); it
# is empty. One of them that no longer loads Qt Widgets fails the check too,
# so that it comes off the list.
cmake_minimum_required(VERSION 3.25)
set(PENDING)

string(REPLACE "|" ";" TOOLS "${TOOLS}")
set(faults "")
foreach(tool ${TOOLS})
  get_filename_component(name ${tool} NAME)
  execute_process(COMMAND ldd ${tool} OUTPUT_VARIABLE libs RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    string(APPEND faults "\n  ${name}: ldd failed")
    continue()
  endif()
  set(loads FALSE)
  if(libs MATCHES "libQt6Widgets")
    set(loads TRUE)
  endif()
  if(name IN_LIST PENDING)
    if(NOT loads)
      string(APPEND faults "\n  ${name} no longer loads Qt Widgets: take it off PENDING in tests/layout/NoWidgets.cmake")
    else()
      message(STATUS "${name}: still loads Qt Widgets (pending)")
    endif()
  elseif(loads)
    string(APPEND faults "\n  ${name} loads Qt Widgets")
  else()
    message(STATUS "${name}: no Qt Widgets")
  endif()
endforeach()
if(faults)
  message(FATAL_ERROR "Headless tools:${faults}")
endif()
