# The Linux build that the Windows and DOS end-to-end tests compare their
# modules with, made before those tests run (the CTest fixture
# linux_reference). A build folder that is configured already is only
# brought up to date, with the settings it has; an empty one is configured by
# the default preset first. A program given by path elsewhere must exist.
# Whatever fails ends in one line that names what is missing.
#
# Usage: cmake -DSOURCE=DIR -DPROGRAM=PATH -P linux_reference.cmake
cmake_minimum_required(VERSION 3.25)

set(default_program ${SOURCE}/build/default/schemakr)
if(NOT PROGRAM STREQUAL default_program)
  if(NOT EXISTS ${PROGRAM})
    message(FATAL_ERROR "no Linux build of schemakr to compare with: ${PROGRAM} is missing")
  endif()
  return()
endif()

set(binary ${SOURCE}/build/default)
set(log ${binary}/linux-reference.log)
file(MAKE_DIRECTORY ${binary})
if(NOT EXISTS ${binary}/CMakeCache.txt)
  execute_process(COMMAND ${CMAKE_COMMAND} --preset default
                  WORKING_DIRECTORY ${SOURCE}
                  OUTPUT_FILE ${log} ERROR_FILE ${log} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "no Linux build of schemakr to compare with: `cmake --preset default` failed in ${SOURCE} (a C++ compiler for Linux is needed; see ${log})")
  endif()
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${binary} --target schemakr
                OUTPUT_FILE ${log} ERROR_FILE ${log} RESULT_VARIABLE failed)
if(failed OR NOT EXISTS ${PROGRAM})
  message(FATAL_ERROR "no Linux build of schemakr to compare with: building ${PROGRAM} failed (see ${log})")
endif()
