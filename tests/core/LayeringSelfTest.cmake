# The layering check finds every planted fault of data/layering, and only
# those: includes across the lower layers, from core into the link, between
# two page libraries, of Qt modules a folder's line does not name, of widget
# headers into a widget-free file of a page folder, and a folder without a
# line in the dependency table.  Run with -DCHECKER=<CheckLayering.cmake> -DFIXTURE=<tree>
# -DQT_INCLUDE_ROOT=<qt6 include folder>.
cmake_minimum_required(VERSION 3.25)
execute_process(
  COMMAND "${CMAKE_COMMAND}" -DSOURCE_ROOT=${FIXTURE} -DQT_INCLUDE_ROOT=${QT_INCLUDE_ROOT} -P "${CHECKER}"
  RESULT_VARIABLE _result OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
set(_all "${_out}${_err}")
if(_result EQUAL 0)
  message(FATAL_ERROR "the check passed a tree with forbidden includes:\n${_all}")
endif()
set(_expected
  "src/core/Forbidden.cpp:4: QWidget (QtWidgets)"
  "src/core/Forbidden.cpp:5: QtPrintSupport/QPrinter (QtPrintSupport)"
  "src/core/Forbidden.cpp:6: widgets/ModalDialogs.h (widgets)"
  "src/link/Forbidden.cpp:4: shell/MainForm.h (shell)"
  "src/link/Forbidden.cpp:5: ../widgets/EscWatcher.h (widgets)"
  "src/link/Forbidden.cpp:6: QPainter (QtGui)"
  "src/core/Forbidden.cpp:8: link/Forbidden.h (link)"
  "src/mathlib/Forbidden.cpp:3: QString (QtCore)"
  "src/foundation/Forbidden.cpp:4: core/Allowed.h (core)"
  "src/foundation/Forbidden.cpp:5: QPainter (QtGui)"
  "src/documents/Forbidden.cpp:4: core/Allowed.h (core)"
  "src/setup/Forbidden.cpp:6: measure/TSampleForm.h (measure)"
  "src/setup/Forbidden.cpp:7: ../report/ReportPage.h (report)"
  "src/setup/Forbidden.cpp:8: QChart (QtCharts)"
  "src/measure/SampleIntake.cpp:3: QWidget (QtWidgets in a widget-free file)"
  "src/measure/SampleIntake.cpp:4: measure/TSampleForm.h (measure, not widget-free, in a widget-free file)"
  "src/measure/SampleIntake.cpp:5: widgets/ModalDialogs.h (widgets in a widget-free file)"
  "src/service/SelfCheckPlanted.cpp:3: QtWidgets/QLabel (QtWidgets in a widget-free file)")
foreach(_line IN LISTS _expected)
  string(FIND "${_all}" "forbidden include: ${_line}" _at)
  if(_at EQUAL -1)
    message(FATAL_ERROR "not reported: ${_line}\n${_all}")
  endif()
endforeach()
# A folder the table does not know is refused as a whole.
string(FIND "${_all}" "no line in the dependency table: src/unlisted" _at)
if(_at EQUAL -1)
  message(FATAL_ERROR "not reported: src/unlisted has no line\n${_all}")
endif()
string(REGEX MATCHALL "forbidden include: [^\n]*" _reported "${_all}")
list(LENGTH _reported _count)
list(LENGTH _expected _wanted)
if(NOT _count EQUAL _wanted)
  message(FATAL_ERROR "${_count} reports for ${_wanted} planted faults:\n${_all}")
endif()
message("all ${_wanted} planted includes and the unknown folder reported, nothing else")
