# Precompiled headers.  One header set is compiled once per build and
# reused by every target of its kind (REUSE_FROM), so the Qt headers that
# nearly every file includes are parsed once:
#   - the libraries: Qt Core and the standard library (no widgets, which the
#     lower layers never include);
#   - the tests: QTest and the QtCore headers they share, once per test folder of at
#     least QELTO_TEST_PCH_MIN_TESTS tests, when each test file is its own program
#     (QELTO_TEST_RUNNERS off).
# Off by default: measured on two cores with a cold cache (GCC 12) they cost
# more to build and to load than they save; -DQELTO_PCH=ON turns both on.
option(QELTO_PCH "Precompile the common headers of the libraries and the tests" OFF)
# Unity build of the libraries: their files are compiled eight at a time, so
# the headers they share are read once per batch.
option(QELTO_UNITY "Compile the files of each library in batches" ON)
# Files compiled on their own because a file-local name of theirs is also
# defined in another file of the library or in a header (a batch would see
# both, and an overload could be chosen silently).
set(QELTO_UNITY_ALONE
    controls/TMyPlot.cpp foundation/Presenter.cpp foundation/SafeFile.cpp core/Settings.cpp
    link/TVtComm32.cpp link/TCommThread.cpp measure/TSaveMapForm.cpp measure/TSampleForm.cpp
    report/TKVReportForm.cpp shell/InstrumentCommands.cpp shell/StartupConnection.cpp
    shell/ServiceCommands.cpp shell/PageCommands.cpp shell/CloseSequence.cpp
    shell/DataFileCommands.cpp shell/TLoginForm.cpp shell/FileCommands.cpp
    shell/MainWindowCommands.cpp shell/KeepAliveOperations.cpp measure/TSampleFrameForm.cpp
    setup/TSetupFormStandards.cpp measure/TStdFrameForm.cpp)

set(QELTO_LIBRARY_PCH_HEADERS
    <QtCore/QByteArray> <QtCore/QDateTime> <QtCore/QDir> <QtCore/QFile> <QtCore/QHash>
    <QtCore/QList> <QtCore/QMap> <QtCore/QObject> <QtCore/QPointer> <QtCore/QString>
    <QtCore/QStringList> <QtCore/QTextStream> <QtCore/QVariant> <QtCore/QVector>
    <algorithm> <array> <atomic> <cmath> <cstdint> <functional> <map> <memory> <mutex>
    <optional> <string> <vector>)
# Each test includes <QTest> and the Qt headers it uses (the module header
# <QtTest> would bring all of QtCore).  The QtWidgets module header is left out: it
# made the header set half as costly again to build as it saved.
set(QELTO_TEST_PCH_HEADERS <QTest> <QSignalSpy> <QTemporaryDir> <QFile> <QDir>)
# A test folder's header set costs about as much to build as it saves in
# seven tests: smaller folders (and a build that makes only a few of the
# tests, such as the race-check build of scripts/test) go without.
set(QELTO_TEST_PCH_MIN_TESTS 8 CACHE STRING "Fewest tests in a folder for the folder's precompiled header")

# Which src/ folders and Qt modules each library may use.
include("${CMAKE_CURRENT_LIST_DIR}/Dependencies.cmake")

# qelto_layer_includes(<target> <folders...>)
#   Gives <target> an include folder that holds only src/<folder> for each
#   listed folder (as links under <build>/layers/<target>/), so that
#   `#include "<folder>/X.h"` works for those folders and for no other.
#   Libraries that link <target> see the same folders through it.
function(qelto_layer_includes target)
  set(_tree "${CMAKE_BINARY_DIR}/layers/${target}")
  file(REMOVE_RECURSE "${_tree}")
  file(MAKE_DIRECTORY "${_tree}")
  set(_folders ${ARGN})
  list(REMOVE_DUPLICATES _folders)
  foreach(_folder IN LISTS _folders)
    if(IS_DIRECTORY "${CMAKE_SOURCE_DIR}/src/${_folder}")
      file(CREATE_LINK "${CMAKE_SOURCE_DIR}/src/${_folder}" "${_tree}/${_folder}" SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${target} PUBLIC "${_tree}")
endfunction()

# qelto_library(<sub> LIBS <targets...> [SEES <folders...>])
#   Builds every .cpp under src/<sub>/ into the static library qelto_<sub>.
#   Sources are globbed so that adding a file needs no edit here.
#   The library sees, as include folders, its own folder and the folders
#   that its line of the dependency table (cmake/Dependencies.cmake) lets it
#   see; the Qt modules are those LIBS names.  SEES, where a library still
#   names its folders, must name the same ones as the table.
function(qelto_library sub)
  cmake_parse_arguments(ARG "" "" "LIBS;SEES" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h"
       "${CMAKE_CURRENT_SOURCE_DIR}/*.qrc")
  add_library(qelto_${sub} STATIC ${_srcs})
  qelto_folder_sees(${sub} _sees)
  if(DEFINED ARG_SEES)
    set(_named ${sub} ${ARG_SEES})
    list(REMOVE_DUPLICATES _named)
    list(SORT _named)
    set(_table ${_sees})
    list(SORT _table)
    if(NOT _named STREQUAL _table)
      message(FATAL_ERROR "qelto_library(${sub}): SEES names ${_named}, the dependency table ${_table}")
    endif()
  endif()
  qelto_layer_includes(qelto_${sub} ${_sees})
  target_link_libraries(qelto_${sub} PUBLIC ${ARG_LIBS})
  if(QELTO_UNITY)
    # A file that defines macros is compiled on its own, so that they do not
    # reach the files after it; so are the files of QELTO_UNITY_ALONE.
    foreach(_src IN LISTS _srcs)
      if(_src MATCHES "\\.cpp$")
        file(STRINGS "${_src}" _defines REGEX "^[ \t]*#[ \t]*define[ \t]")
        file(RELATIVE_PATH _rel "${CMAKE_SOURCE_DIR}/src" "${_src}")
        if(_defines OR _rel IN_LIST QELTO_UNITY_ALONE)
          set_source_files_properties("${_src}" PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        endif()
      endif()
    endforeach()
    set_target_properties(qelto_${sub} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  endif()
  if(QELTO_PCH)
    # The first library made carries the header set; the others reuse it.
    get_property(_anchor GLOBAL PROPERTY QELTO_LIBRARY_PCH_ANCHOR)
    if(_anchor)
      target_precompile_headers(qelto_${sub} REUSE_FROM ${_anchor})
    else()
      target_precompile_headers(qelto_${sub} PRIVATE ${QELTO_LIBRARY_PCH_HEADERS})
      set_property(GLOBAL PROPERTY QELTO_LIBRARY_PCH_ANCHOR qelto_${sub})
    endif()
  endif()
endfunction()

# The target that compiles the tests' header set once per test folder; the
# tests of the folder reuse it.  It is built exactly as they are (same
# libraries, so the same definitions: the test library's headers, for one,
# use the folder's build path).
function(_qelto_test_pch_anchor sub out)  # libs...
  set(_anchor qelto_test_pch_${sub})
  if(NOT TARGET ${_anchor})
    set(_src "${CMAKE_CURRENT_BINARY_DIR}/${_anchor}.cpp")
    if(NOT EXISTS "${_src}")
      file(WRITE "${_src}" "// Compiles the precompiled header of the tests.\n")
    endif()
    add_library(${_anchor} OBJECT "${_src}")
    set_target_properties(${_anchor} PROPERTIES AUTOMOC OFF AUTORCC OFF AUTOUIC OFF)
    target_include_directories(${_anchor} PRIVATE "${CMAKE_SOURCE_DIR}/src" "${CMAKE_SOURCE_DIR}/tests")
    target_link_libraries(${_anchor} PRIVATE ${ARGN} Qt6::Test)
    target_precompile_headers(${_anchor} PRIVATE ${QELTO_TEST_PCH_HEADERS})
  endif()
  set(${out} ${_anchor} PARENT_SCOPE)
endfunction()

# The tests that run longest (seconds under ASan; they mostly wait for the
# simulator), longest first.  A first run has no timings of its own, so ctest
# would start them in file order and one of them could end the run alone;
# with a cost they start first.  The list is a hint for scheduling, never a
# check: how long a test took depends on the machine and its load, so no run
# fails on it (scripts/test prints the slowest tests of each run).
# `cmake -DBUILD_DIR=build -P cmake/TestCosts.cmake` prints a fresh list (every
# test from QELTO_LONG_TESTS_LISTED_FROM seconds) from the times ctest recorded.
set(QELTO_LONG_TESTS
    app_tst_ScriptedRun:142 app_tst_CloseDuringOperation:68 app_tst_WrittenRun:66 launcher_tst_DorviRun:65
    service_tst_SelfCheckAtomizer:62 service_tst_SelfCheckPages:52
    service_tst_SelfCheckLampItems:51 measure_tst_MeasureProcedureIntakeFaults:50
    report_tst_ReportLayout:49 measure_tst_MeasureProcedureStops:49 launcher_tst_Fingerprint:48
    measure_tst_MeasureProcedure:47 measure_tst_WholeRun:46 service_tst_SelfCheckOpticsSignal:45
    measure_tst_RealTimeScan:45
    app_tst_CrashRestore:44 service_tst_SelfCheckModuleTests:43 measure_tst_MeasureProcedureWaits:43
    app_tst_EntryAccepted:43 setup_tst_MeasureApply:41 link_tst_Connect:38 shell_tst_KeepAlive:36
    shell_tst_InstrumentCommands:36 shell_tst_WireRecording:35 service_tst_SelfCheckGasPath:35
    launcher_tst_LibfprintReader:34 shell_tst_StartupTicks:32 shell_tst_MainForm:32 shell_tst_StartupConnection:31
    sim_tst_SimMeasurement:28 app_tst_RunLinkLoss:28 app_tst_NewMeasurementReload:28
    shell_tst_SwitchCommands:27 setup_tst_InstrumentParams:27 setup_tst_RunLocksTables:24
    shell_tst_WindowRefreshers:23 setup_tst_ReferenceLightAdjust:22 link_tst_Exchange:21
    shell_tst_PageCommands:20 setup_tst_SetupPage:20 report_tst_ResultExport:20
    app_tst_ExportLibrary:20 app_tst_Entry:19 setup_tst_ServicePage:18 shell_tst_ReportPrintCommand:18
    shell_tst_PortDialog:18 shell_tst_CloseSequence:17
    core_tst_DataFile:17 measure_tst_MeasureProcedureFaults:16 speciation_tst_SaApply:15
    setup_tst_LampInformation:15 launcher_tst_LoginFrame:14 setup_tst_StandardsTable:13
    shell_tst_MainWindowCommands:12 link_tst_Watchdog:11 speciation_tst_SaLampSettings:10
    shell_tst_SamplePageCommands:10 setup_tst_SampleTable:10 report_tst_ReportPrint:10
    link_tst_LinkWaits:10 documents_tst_LumiscribeProcess:10 shell_tst_ServiceDialogs:9
    shell_tst_DataFilePages:9 service_tst_SelfCheckReport:9 report_tst_ReportPdf:9
    core_tst_CurveFile:9 controls_tst_Guage:9 shell_tst_MethodFile:8 setup_tst_InitDialog:8
    measure_tst_MeasurementPrint:8 launcher_tst_FingerFrame:8 documents_tst_SearchPage:8
    measure_tst_HeldUpAcquisition:9)
# The laboratory-database tests each start PostgreSQL servers of their own.
list(APPEND QELTO_LONG_TESTS platform_tst_LabDatabaseServer:42 measure_tst_ScanForm:38 report_tst_ResultUpload:37)

# The run-safety test works five runs that lose their instrument, and one
# more, in three parts (tests/app/CMakeLists.txt) of two runs each.
list(APPEND QELTO_LONG_TESTS app_tst_RunSafety.refused:110 app_tst_RunSafety.restarted:110
     app_tst_RunSafety.exit:110)

# The tests that keep a processor busy for most of their run (processor time
# of the test and its children at least 6 s and 0.6 of its time alone, under
# ASan).  scripts/test runs twice as many tests at once as there are build
# jobs, as if each test kept half a processor busy; each of these takes two of
# those places, so a many-core run does not start more busy tests than there
# are processors and starve them all (a 20-s test then took over 60 s).  To
# measure: run each test alone under `/usr/bin/time -f "%e %U %S"`.
set(QELTO_BUSY_TESTS
    measure_tst_MeasureProcedureStops measure_tst_MeasureProcedureWaits app_tst_CloseDuringOperation
    launcher_tst_Fingerprint launcher_tst_FingerprintMatching launcher_tst_DorviRun measure_tst_MeasureProcedure
    service_tst_SelfCheckPages service_tst_SelfCheckPanes
    report_tst_ReportLayout service_tst_SelfCheckAtomizer app_tst_EntryAccepted setup_tst_RunLocksTables
    service_tst_SelfCheckGasPath app_tst_NewMeasurementReload)
set(QELTO_LONG_TESTS_LISTED_FROM 8)

# Writes what cmake/TestCosts.cmake prints its list from: the cost list, the
# least time it lists and the names of the tests made by qelto_tests.
function(qelto_write_test_costs)
  get_property(_all GLOBAL PROPERTY QELTO_ALL_TESTS)
  file(WRITE "${CMAKE_BINARY_DIR}/qelto_test_costs.cmake"
    "set(QELTO_LONG_TESTS \"${QELTO_LONG_TESTS}\")\n"
    "set(QELTO_LONG_TESTS_LISTED_FROM ${QELTO_LONG_TESTS_LISTED_FROM})\n"
    "set(QELTO_ALL_TESTS \"${_all}\")\n")
endfunction()

# One test program per test folder.  Compiling and linking a program per
# test file cost most of the build: a test file spends most of its compile
# time in the Qt and project headers it includes, and each program links the
# whole static libraries.  The folder's program holds every test file and
# runs the one its first argument names, so each file is still its own ctest
# test, in its own process, with its own name, labels and properties
# (tests/support/TestRunner.h).  The race-check build makes the tests it
# runs one program each, as before (it builds only those few).
if(QELTO_TSAN)
  set(_qelto_runners_default OFF)
else()
  set(_qelto_runners_default ON)
endif()
option(QELTO_TEST_RUNNERS "One test program per test folder (off: one per test file)" ${_qelto_runners_default})
# The files of a folder's program are compiled this many at a time, so the
# headers they share are read once per batch (0: one at a time).
# The wrapper every test runs in: a home and XDG folders of the test's own,
# made empty for the run (tests never see nor write the account's).
set(QELTO_OWN_HOME "${CMAKE_SOURCE_DIR}/cmake/RunWithOwnHome.sh")

set(QELTO_TEST_UNITY_BATCH 8 CACHE STRING "Test files compiled together in a folder's test program (0: each alone)")
# Test files compiled on their own in the folder's program because a
# file-local name of theirs is also used by another test file of the folder
# (a batch would see both, and an overload could be chosen silently), or
# because it opens a namespace to the files after it.
set(QELTO_TEST_UNITY_ALONE shell/tst_StartupConnection.cpp shell/tst_StartupTicks.cpp)

# qelto_test_target(<test> <var>)
#   Sets <var> to the target that builds the test <test> (e.g.
#   shell_tst_KeepAlive): the folder's test program, or the test's own
#   program.  Empty when there is no such test.  Libraries, definitions and
#   dependencies a test needs go on that target.
function(qelto_test_target test var)
  get_property(_target GLOBAL PROPERTY QELTO_TEST_TARGET_${test})
  set(${var} "${_target}" PARENT_SCOPE)
endfunction()

# qelto_test_compile_options(<test> <options...>)
#   Compile options of one test file only (it is then compiled on its own).
function(qelto_test_compile_options test)
  get_property(_target GLOBAL PROPERTY QELTO_TEST_TARGET_${test})
  get_property(_file GLOBAL PROPERTY QELTO_TEST_FILE_${test})
  if(_target)
    set_property(SOURCE "${_file}" TARGET_DIRECTORY ${_target} APPEND PROPERTY COMPILE_OPTIONS ${ARGN})
    set_property(SOURCE "${_file}" TARGET_DIRECTORY ${_target} PROPERTY SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
endfunction()

# Moc output of a test file that includes it (tst_X.moc), made from the file
# alone.  AUTOMOC would hand moc every include path, and moc would then read
# all of QtCore and QtTest for each test (seconds per test, for the same
# output) and add an empty file to compile.
function(_qelto_test_moc target file)
  get_filename_component(_name "${file}" NAME_WE)
  set(_mocdir "${CMAKE_CURRENT_BINARY_DIR}/${target}_moc")
  set(_moc "${_mocdir}/${_name}.moc")
  add_custom_command(OUTPUT "${_moc}"
    COMMAND Qt6::moc -o "${_moc}" "${file}"
    DEPENDS "${file}" Qt6::moc
    COMMENT "Moc of ${_name}"
    VERBATIM)
  target_sources(${target} PRIVATE "${_moc}")
  set_source_files_properties("${_moc}" PROPERTIES HEADER_FILE_ONLY ON)
  target_include_directories(${target} PRIVATE "${_mocdir}")
endfunction()

# qelto_test_part(<test> <part> <QtTest arguments...>)
#   Runs a long test as several ctest tests, <test>.<part>, each running the
#   functions or rows its arguments name ("function" or "function:row");
#   ctest can then run the parts side by side.  Called before the folder's
#   qelto_tests; the parts together must name every function of the file.
function(qelto_test_part test part)
  set_property(GLOBAL APPEND PROPERTY QELTO_TEST_PARTS_${test} ${part})
  set_property(GLOBAL PROPERTY QELTO_TEST_PART_ARGS_${test}_${part} "${ARGN}")
endfunction()

# qelto_test_names(<test> <var>)
#   The ctest tests a test file runs as: its parts, or the test itself.
function(qelto_test_names test var)
  get_property(_parts GLOBAL PROPERTY QELTO_TEST_PARTS_${test})
  if(_parts)
    list(TRANSFORM _parts PREPEND "${test}.")
    set(${var} ${_parts} PARENT_SCOPE)
  else()
    set(${var} ${test} PARENT_SCOPE)
  endif()
endfunction()

# qelto_tests(<sub> LIBS <targets...> [LABELS <labels...>] [SIM <tests...>|ALL])
#   Every tests/<sub>/tst_*.cpp becomes one CTest test, <sub>_tst_X, run
#   under the offscreen platform with a fixed locale.  The test files are
#   built into one program, <sub>_tests (QELTO_TEST_RUNNERS); a file that
#   defines its own main() is built into a program of its own.
#   SIM names the tests (tst_X, or ALL) that run the instrument simulator:
#   it is built first and QELTO_SIM_PATH tells them where it is.
function(qelto_tests sub)
  cmake_parse_arguments(ARG "" "" "LIBS;LABELS;SIM" ${ARGN})
  file(GLOB _tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp")
  file(GLOB _support CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/support_*.cpp")
  set(_runner ${sub}_tests)
  set(_pch "")
  list(LENGTH _tests _count)
  # A folder's program compiles its files in batches: its header set would
  # not pay.
  if(QELTO_PCH AND NOT QELTO_TEST_RUNNERS AND _count GREATER_EQUAL QELTO_TEST_PCH_MIN_TESTS)
    _qelto_test_pch_anchor(${sub} _pch ${ARG_LIBS})
  endif()
  foreach(_t IN LISTS _tests)
    get_filename_component(_name "${_t}" NAME_WE)
    set(_test ${sub}_${_name})
    file(STRINGS "${_t}" _own_main REGEX "^[ \t]*int[ \t]+main[ \t]*\\(")
    set(_sim OFF)
    if("ALL" IN_LIST ARG_SIM OR _name IN_LIST ARG_SIM)
      set(_sim ON)
    endif()
    if(QELTO_TEST_RUNNERS AND NOT _own_main)
      set(_target ${_runner})
      if(NOT TARGET ${_runner})
        if(NOT TARGET qelto_test_main)
          # The main() of every folder's program, compiled once.
          add_library(qelto_test_main STATIC "${CMAKE_SOURCE_DIR}/tests/support/TestRunnerMain.cpp")
          set_target_properties(qelto_test_main PROPERTIES AUTOMOC OFF UNITY_BUILD OFF)
        endif()
        add_executable(${_runner} ${_support})
        target_link_libraries(${_runner} PRIVATE qelto_test_main)
        target_compile_definitions(${_runner} PRIVATE QELTO_TEST_FOLDER="${sub}")
        # Every file sees the QTEST_MAIN that registers it instead of
        # defining main().
        target_compile_options(${_runner} PRIVATE "SHELL:-include ${CMAKE_SOURCE_DIR}/tests/support/TestRunner.h")
        # A batch includes the files: GCC would warn about every test class
        # that holds a file-local type, as it does in headers.
        target_compile_options(${_runner} PRIVATE -Wno-subobject-linkage)
        if(QELTO_TEST_UNITY_BATCH GREATER 0)
          set_target_properties(${_runner} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QELTO_TEST_UNITY_BATCH})
        endif()
        set(_new ON)
      else()
        set(_new OFF)
      endif()
      target_sources(${_runner} PRIVATE "${_t}")
      # A file that defines macros is compiled on its own, so that they do
      # not reach the files after it; so are the files of QELTO_TEST_UNITY_ALONE.
      file(STRINGS "${_t}" _defines REGEX "^[ \t]*#[ \t]*define[ \t]")
      if(_defines OR "${sub}/${_name}.cpp" IN_LIST QELTO_TEST_UNITY_ALONE)
        set_source_files_properties("${_t}" PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
      set(_command ${_runner} ${_test})
    else()
      set(_target ${_test})
      add_executable(${_target} "${_t}" ${_support})
      set(_new ON)
      set(_command ${_target})
    endif()
    qelto_test_names(${_test} _names)
    # Every test runs with a home and XDG folders of its own.
    list(POP_FRONT _command _program)
    set(_command ${QELTO_OWN_HOME} $<TARGET_FILE:${_program}> ${_command})
    get_property(_parts GLOBAL PROPERTY QELTO_TEST_PARTS_${_test})
    if(_parts)
      foreach(_part IN LISTS _parts)
        get_property(_args GLOBAL PROPERTY QELTO_TEST_PART_ARGS_${_test}_${_part})
        add_test(NAME ${_test}.${_part} COMMAND ${_command} ${_args})
      endforeach()
    else()
      add_test(NAME ${_test} COMMAND ${_command})
    endif()
    if(_new)
      target_include_directories(${_target} PRIVATE "${CMAKE_SOURCE_DIR}/src" "${CMAKE_SOURCE_DIR}/tests")
      target_link_libraries(${_target} PRIVATE ${ARG_LIBS} Qt6::Test)
      if(QELTO_SANITIZE)
        # The libraries are checked by both sanitizers; the test files only by
        # AddressSanitizer: the undefined-behaviour checks cost a third of a
        # test file's compile time and would add little: the test code itself and
        # the header code it instantiates.
        target_compile_options(${_target} PRIVATE -fno-sanitize=undefined)
      endif()
      if(_pch)
        target_precompile_headers(${_target} REUSE_FROM ${_pch})
      endif()
      if(_support)
        set_target_properties(${_target} PROPERTIES AUTOMOC ON)
      else()
        set_target_properties(${_target} PROPERTIES AUTOMOC OFF)
      endif()
      target_compile_definitions(${_target} PRIVATE
        QELTO_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
        QELTO_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
        QELTO_STAGE_DIR="${QELTO_STAGE_DIR}"
        QELTO_BINARY_DIR="${CMAKE_BINARY_DIR}")
    endif()
    if(NOT _support)
      _qelto_test_moc(${_target} "${_t}")
    endif()
    if(_sim AND TARGET qelto-sim)
      get_target_property(_has_sim ${_target} QELTO_SIM)
      if(NOT _has_sim)
        add_dependencies(${_target} qelto-sim)
        target_compile_definitions(${_target} PRIVATE QELTO_SIM_PATH="$<TARGET_FILE:qelto-sim>")
        set_target_properties(${_target} PROPERTIES QELTO_SIM ON)
      endif()
    endif()
    set_property(GLOBAL PROPERTY QELTO_TEST_TARGET_${_test} ${_target})
    set_property(GLOBAL PROPERTY QELTO_TEST_FILE_${_test} "${_t}")
    set_property(GLOBAL APPEND PROPERTY QELTO_ALL_TESTS ${_names})
    # Time runs scaled down against the simulator; a wait for its reply
    # still lasts at least a second of wall time, so a busy machine delays a
    # reply without turning it into a missing one (foundation/Clock.h).
    set_tests_properties(${_names} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;QELTO_REPLY_FLOOR_MS=1000"
      LABELS "${sub};${ARG_LABELS}"
      TIMEOUT 300)
    foreach(_n IN LISTS _names)
      foreach(_long IN LISTS QELTO_LONG_TESTS)
        if(_long MATCHES "^${_n}:([0-9]+)$")
          set_tests_properties(${_n} PROPERTIES COST ${CMAKE_MATCH_1})
        endif()
      endforeach()
    endforeach()
    if(_test IN_LIST QELTO_BUSY_TESTS)
      set_tests_properties(${_names} PROPERTIES PROCESSORS 2)
    endif()
  endforeach()
endfunction()

# qelto_staged_rpath(<target> [<run path>])
#   A program or library of the staged tree finds the libraries of the tree
#   relative to its own folder ($ORIGIN...) and names no build folder, so
#   the tree runs wherever it is copied or installed and for any user.
function(qelto_staged_rpath target)
  set_target_properties(${target} PROPERTIES
    BUILD_WITH_INSTALL_RPATH ON
    INSTALL_RPATH "${ARGN}"
    SKIP_BUILD_RPATH OFF)
endfunction()

# qelto_layering_check()
#   The target `layering`, part of every build: it checks every source under
#   src/ against the dependency table (cmake/CheckLayering.cmake) whenever a
#   source, the table or the check changed, so a forbidden include fails the
#   build.  Sets QELTO_QT_INCLUDE_ROOT (the folder holding QtCore/) for the
#   tests that run the check.
function(qelto_layering_check)
  get_target_property(_qt_core_includes Qt6::Core INTERFACE_INCLUDE_DIRECTORIES)
  set(_root "")
  foreach(_dir IN LISTS _qt_core_includes)
    if(NOT _root AND EXISTS "${_dir}/QtCore/QString")
      set(_root "${_dir}")
    endif()
  endforeach()
  set(QELTO_QT_INCLUDE_ROOT "${_root}" PARENT_SCOPE)
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS
       "${CMAKE_SOURCE_DIR}/src/*.h" "${CMAKE_SOURCE_DIR}/src/*.hpp"
       "${CMAKE_SOURCE_DIR}/src/*.cpp" "${CMAKE_SOURCE_DIR}/src/*.c")
  set(_stamp "${CMAKE_BINARY_DIR}/layering.checked")
  add_custom_command(OUTPUT "${_stamp}"
    COMMAND "${CMAKE_COMMAND}" -DSOURCE_ROOT=${CMAKE_SOURCE_DIR} -DQT_INCLUDE_ROOT=${_root}
            -DSTAMP=${_stamp} -P "${CMAKE_SOURCE_DIR}/cmake/CheckLayering.cmake"
    DEPENDS ${_sources} "${CMAKE_SOURCE_DIR}/cmake/CheckLayering.cmake"
            "${CMAKE_SOURCE_DIR}/cmake/Dependencies.cmake"
    COMMENT "Checking the includes of src/ against the dependency table"
    VERBATIM)
  add_custom_target(layering ALL DEPENDS "${_stamp}")
endfunction()

# The libraries of the suite's programs beside the workstation (Dorvi,
# Brimtallow, Lumiscribe); every other library made with qelto_library is
# the workstation's.
set(QELTO_SUITE_LIBRARIES foundation widgets launcher launcherui installer documents)

# qelto_program_links_check()
#   The target `program_links`, part of every build that makes Dorvi,
#   Brimtallow and Lumiscribe: cmake/CheckProgramLinks.sh fails the build
#   when one of them (or the fingerprint control Dorvi loads) holds or wants
#   a symbol of the workstation's libraries or of Tamvek, or needs one of
#   the workstation's shared libraries or Qt Serial Port; Dorvi, Brimtallow
#   and the control also Qt Sql (Lumiscribe keeps its document database in
#   it).  Sets QELTO_WORKSTATION_LIBRARIES_LIST, the file naming the
#   workstation's libraries that the check reads (the tests run it too).
function(qelto_program_links_check)
  set(_list "${CMAKE_BINARY_DIR}/workstation-libraries.txt")
  set(QELTO_WORKSTATION_LIBRARIES_LIST "${_list}" PARENT_SCOPE)
  set(_content "")
  set(_libraries "")
  foreach(_sub IN LISTS QELTO_SUBSYSTEMS)
    if(TARGET qelto_${_sub} AND NOT _sub IN_LIST QELTO_SUITE_LIBRARIES)
      list(APPEND _libraries qelto_${_sub})
    endif()
  endforeach()
  foreach(_shared IN ITEMS QeltoCharts QeltoExport)
    if(TARGET ${_shared})
      list(APPEND _libraries ${_shared})
    endif()
  endforeach()
  foreach(_lib IN LISTS _libraries)
    string(APPEND _content "$<TARGET_FILE:${_lib}>\n")
  endforeach()
  file(GENERATE OUTPUT "${_list}" CONTENT "${_content}")
  if(NOT (TARGET Dorvi AND TARGET Brimtallow AND TARGET Lumiscribe AND TARGET Tamvek))
    return()
  endif()
  set(_programs $<TARGET_FILE:Dorvi> $<TARGET_FILE:Brimtallow>)
  set(_program_targets Dorvi Brimtallow Lumiscribe)
  if(TARGET FpControl)
    list(APPEND _programs $<TARGET_FILE:FpControl>)
    list(APPEND _program_targets FpControl)
  endif()
  set(_check "${CMAKE_SOURCE_DIR}/cmake/CheckProgramLinks.sh")
  set(_stamp "${CMAKE_BINARY_DIR}/program-links.checked")
  add_custom_command(OUTPUT "${_stamp}"
    COMMAND "${CMAKE_COMMAND}" -E env NM=${CMAKE_NM} READELF=${CMAKE_READELF}
            "${_check}" --forbid libQt6Sql --forbid libQt6SerialPort "${_list}" $<TARGET_FILE:Tamvek> ${_programs}
    COMMAND "${CMAKE_COMMAND}" -E env NM=${CMAKE_NM} READELF=${CMAKE_READELF}
            "${_check}" --forbid libQt6SerialPort "${_list}" $<TARGET_FILE:Tamvek> $<TARGET_FILE:Lumiscribe>
    COMMAND "${CMAKE_COMMAND}" -E touch "${_stamp}"
    DEPENDS "${_check}" "${_list}" Tamvek ${_program_targets} ${_libraries}
    COMMENT "Checking that Dorvi, Brimtallow and Lumiscribe carry nothing of the workstation"
    VERBATIM)
  add_custom_target(program_links ALL DEPENDS "${_stamp}")
endfunction()
