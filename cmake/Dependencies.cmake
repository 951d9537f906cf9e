# The dependency table: for every folder under src/, the other src/ folders
# whose headers its sources may include and the Qt modules they may use.
#
#   qelto_folder(<folder> [SEES <folders...>] [QT <modules...>])
#
# A folder sees itself, the folders SEES names and, through them, every
# folder those see (as a linked library's include folders reach its users).
# Qt modules are not passed on: each line names all of its own, without "Qt"
# (Core for QtCore).  A subfolder (report/exportlib, launcher/control,
# documents/seed) belongs to its folder's line.  A new folder under src/ is
# one more line here, and its name in the SEES of the folders above it.
#
# Two things follow the table:
# - cmake/CheckLayering.cmake reads every source under src/ against it; the
#   build runs it (target `layering`, part of every build) and fails on an
#   include the table does not allow, as does the CTest test core_layering;
# - a library made with qelto_library sees, as include folders, exactly its
#   own folder and the folders of its line.
#
# Inside a page folder, the procedure objects and the interfaces they reach
# their forms through hold no widget though their folder does: they are
# listed below (qelto_widget_free), and the same check fails the build when
# one of them includes a widget header.
#
# The rules the table keeps: the lower libraries (platform, mathlib,
# foundation, core, link) see no widgets, no page and nothing above them; the page libraries
# (measure, setup, report, service, speciation) never see each other, and
# what two pages share lives in widgets (dialogs) or behind an interface in
# core.  Decisions and exceptions are noted at their lines.

macro(qelto_folder folder)
  cmake_parse_arguments(_qelto_folder "" "" "SEES;QT" ${ARGN})
  if(_qelto_folder_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "dependency table, ${folder}: unknown words ${_qelto_folder_UNPARSED_ARGUMENTS}")
  endif()
  list(APPEND QELTO_FOLDERS ${folder})
  set(QELTO_SEES_${folder} ${_qelto_folder_SEES})
  set(QELTO_QT_${folder})
  foreach(_qelto_module IN LISTS _qelto_folder_QT)
    list(APPEND QELTO_QT_${folder} Qt${_qelto_module})
  endforeach()
endmacro()

# qelto_widget_free(<folder> <names...>)
#   Files of src/<folder> (not of its subfolders) that hold no widget: a
#   name is a file name without its extension (its .h and its .cpp) or a
#   pattern of names (SelfCheck*).  Such a file includes no header of a Qt
#   widget module (QELTO_WIDGET_MODULES), no header of a folder whose line
#   names Qt Widgets and, of its own folder, only the other widget-free
#   files.  A name that matches no file fails the check.
macro(qelto_widget_free folder)
  list(APPEND QELTO_WIDGET_FREE_FOLDERS ${folder})
  list(APPEND QELTO_WIDGET_FREE_${folder} ${ARGN})
endmacro()

# The folders `folder` may include: itself and all it sees through its SEES.
# Fails for a folder that has no line.
function(qelto_folder_sees folder out)
  if(NOT folder IN_LIST QELTO_FOLDERS)
    message(FATAL_ERROR "src/${folder} has no line in the dependency table (cmake/Dependencies.cmake)")
  endif()
  set(_seen ${folder})
  set(_next ${folder})
  while(_next)
    list(POP_FRONT _next _folder)
    foreach(_below IN LISTS QELTO_SEES_${_folder})
      if(NOT _below IN_LIST QELTO_FOLDERS)
        message(FATAL_ERROR "dependency table: ${_folder} sees ${_below}, which has no line")
      endif()
      if(NOT _below IN_LIST _seen)
        list(APPEND _seen ${_below})
        list(APPEND _next ${_below})
      endif()
    endforeach()
  endwhile()
  set(${out} ${_seen} PARENT_SCOPE)
endfunction()

set(QELTO_FOLDERS)
set(QELTO_WIDGET_FREE_FOLDERS)
# folder       folders it sees                        Qt modules
# The workstation's platform pieces (serial port, file header, laboratory
# database client, operation log); the programs beside the workstation never
# see them.  They open the station's files through the foundation.
qelto_folder(platform   SEES foundation               QT Core Sql)
qelto_folder(mathlib)
# What every program of the suite shares; Dorvi (launcher, launcherui),
# Brimtallow (installer) and Lumiscribe (documents) stand on it and on the
# shared widgets alone, never on the workstation's model or the math library.
# The user's owner-only folders (PrivateFiles), which TreeFiles places the
# files of another user's tree in, are its own.
qelto_folder(foundation                              QT Core)
qelto_folder(core       SEES foundation platform mathlib
                                                      QT Core)
qelto_folder(link       SEES core                     QT Core SerialPort)
qelto_folder(widgets    SEES foundation               QT Core Gui Widgets PrintSupport)
# libQeltoCharts.so, which the program loads when a window with a chart is
# first opened: the one folder that includes Qt Charts.  Nothing sees it.
qelto_folder(charts     SEES widgets                  QT Core Gui Widgets Charts)
# The widget pieces that use the workstation's model.  The sample dialogs the
# setup page opens as well (Set Tube, sample information, sample blanks,
# dilution ratio, deduct blank, scan) live here.
qelto_folder(stationwidgets SEES widgets core         QT Core Gui Widgets PrintSupport)
qelto_folder(controls   SEES stationwidgets           QT Core Gui Widgets PrintSupport)
qelto_folder(measure    SEES controls link            QT Core Gui Widgets PrintSupport)
# The setup page reaches the sample page's run state through the
# Measurement (its Run member; core's MeasurementActive for the running
# flag) and asks for the grid's repaint with its SampleTableChanged signal.
qelto_folder(setup      SEES controls link            QT Core Gui Widgets Svg)
qelto_folder(report     SEES controls link            QT Core Gui Widgets PrintSupport)
# The self-diagnosis and gradient-curve windows draw their charts through
# widgets/ChartLibrary.h, never Qt Charts itself (see charts below).
qelto_folder(service    SEES stationwidgets link      QT Core Gui Widgets Sql)
qelto_folder(speciation SEES stationwidgets link      QT Core Gui Widgets)
qelto_folder(shell      SEES measure setup report service speciation
                                                      QT Core Gui Widgets PrintSupport SerialPort Svg)
qelto_folder(app        SEES shell                    QT Core Gui Widgets)
# launcher/control (the fingerprint control's own library) alone links
# libfprint-2, for the readers that library drives.
qelto_folder(launcher   SEES foundation               QT Core Gui)
qelto_folder(launcherui SEES launcher widgets         QT Core Gui Widgets Network)
qelto_folder(installer  SEES widgets                  QT Core Gui Widgets)
qelto_folder(documents  SEES widgets                  QT Core Gui Widgets Sql DBus)

# The Qt modules whose classes are widgets or need them.
set(QELTO_WIDGET_MODULES QtWidgets QtPrintSupport QtCharts QtSvgWidgets QtOpenGLWidgets)
# The measurement procedure of the sample page: its step objects, the run,
# their texts and the interfaces to the page and the main window.
qelto_widget_free(measure   MeasureProcedure ProcedureSteps SampleIntake LightPathSwitch ReadingAcquisition
                            ReadingRecorder MeasurementRun ProcedureTexts
                            IProcedurePage ISamplePageHost IRunLink IRunPage IRunWindows)
# The self-diagnosis procedures (all SelfCheck* files), the interface to the
# wizard and the results they fill.
qelto_widget_free(service   SelfCheck* ISelfCheckView SelfTestResults)
