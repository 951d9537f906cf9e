# Prints a fresh cost list of the tests (QELTO_LONG_TESTS in
# cmake/QeltoHelpers.cmake) from the times ctest recorded in a build folder
# (Testing/Temporary/CTestCostData.txt: every run updates it):
#
#   cmake -DBUILD_DIR=build -P cmake/TestCosts.cmake
#
# The list only tells ctest which tests to start first in a fresh build;
# nothing checks it, since a test's time says as much about the machine's
# load as about the test.  The build writes the list, the least time listed
# and the test names to qelto_test_costs.cmake.
cmake_minimum_required(VERSION 3.25)
if(NOT BUILD_DIR)
  message(FATAL_ERROR "BUILD_DIR not given")
endif()
include("${BUILD_DIR}/qelto_test_costs.cmake")  # QELTO_LONG_TESTS, ..._LISTED_FROM, QELTO_ALL_TESTS

set(_data "${BUILD_DIR}/Testing/Temporary/CTestCostData.txt")
if(NOT EXISTS "${_data}")
  message(STATUS "No recorded test times in ${BUILD_DIR} yet")
  return()
endif()
file(STRINGS "${_data}" _lines)

set(_rows "")
foreach(_line IN LISTS _lines)
  if(_line STREQUAL "---")
    break()  # the failed tests follow
  endif()
  # name, runs, average seconds (whole seconds are enough here)
  if(NOT _line MATCHES "^([^ ]+) [0-9]+ ([0-9]+)")
    continue()
  endif()
  set(_name "${CMAKE_MATCH_1}")
  math(EXPR _secs "${CMAKE_MATCH_2}")
  if(NOT _name IN_LIST QELTO_ALL_TESTS)
    continue()
  endif()
  if(_secs GREATER_EQUAL QELTO_LONG_TESTS_LISTED_FROM)
    # Sorted by time, longest first, as the list is written.
    string(LENGTH "${_secs}" _len)
    math(EXPR _pad "6 - ${_len}")
    string(REPEAT "0" ${_pad} _zeros)
    list(APPEND _rows "${_zeros}${_secs} ${_name}:${_secs}")
  endif()
endforeach()

list(SORT _rows ORDER DESCENDING)
set(_out "set(QELTO_LONG_TESTS\n   ")
set(_width 3)
foreach(_row IN LISTS _rows)
  string(REGEX REPLACE "^[0-9]+ " "" _entry "${_row}")
  string(LENGTH "${_entry}" _len)
  math(EXPR _next "${_width} + ${_len} + 1")
  if(_next GREATER 100)
    string(APPEND _out "\n   ")
    set(_width 3)
  endif()
  string(APPEND _out " ${_entry}")
  math(EXPR _width "${_width} + ${_len} + 1")
endforeach()
string(APPEND _out ")")
message("${_out}")
