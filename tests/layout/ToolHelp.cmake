# cmake "-DTOOLS=<program>|<program>..." "-DWORK=<folder>" -P ToolHelp.cmake:
# each program prints its usage for --help and ends with 0, and refuses an
# option it does not know rather than taking it for a file or folder name.
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" TOOLS "${TOOLS}")
set(faults "")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
foreach(tool ${TOOLS})
  get_filename_component(name ${tool} NAME)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${tool} --help
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc WORKING_DIRECTORY "${WORK}" TIMEOUT 30)
  if(NOT rc EQUAL 0)
    string(APPEND faults "\n  ${name} --help ended with ${rc}")
  elseif(NOT out MATCHES "usage: ${name}")
    string(APPEND faults "\n  ${name} --help printed no usage: ${out}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${tool} --no-such-option
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc WORKING_DIRECTORY "${WORK}" TIMEOUT 30)
  if(rc EQUAL 0)
    string(APPEND faults "\n  ${name} took --no-such-option and ended with 0")
  endif()
  if(EXISTS "${WORK}/--no-such-option")
    string(APPEND faults "\n  ${name} took --no-such-option for a file name")
  endif()
endforeach()
if(faults)
  message(FATAL_ERROR "Tool command lines:${faults}")
endif()
