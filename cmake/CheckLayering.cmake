# Checks the layering of the libraries by their includes.
#
#   cmake -DSOURCE_ROOT=<tree holding src/> -DQT_INCLUDE_ROOT=<qt6 include folder>
#         -P CheckLayering.cmake
#
# A source under one of the folders below may include only headers of the
# folders listed for it and of the Qt modules it is allowed:
#
#   platform    platform                            QtCore QtSql
#   mathlib     mathlib                             (no Qt)
#   foundation  foundation                          QtCore
#   core        core foundation platform mathlib    QtCore
#   link        link core foundation platform mathlib
#                                                   QtCore QtSerialPort
#   widgets     widgets foundation                  QtCore QtGui QtWidgets QtPrintSupport
#   launcher    launcher foundation platform        QtCore QtGui
#   launcherui  launcherui launcher foundation platform widgets
#                                                   QtCore QtGui QtWidgets QtNetwork
#   installer   installer foundation widgets        QtCore QtGui QtWidgets
#   documents   documents foundation platform widgets
#                                                   QtCore QtGui QtWidgets QtSql QtDBus
#
# The foundation is what every program of the suite shares; the core is the
# workstation's model over it.  Dorvi (launcher, launcherui), Brimtallow
# (installer) and Lumiscribe (documents) are programs of their own: they
# use the foundation and the shared widget pieces, never the workstation's
# model (core, link, the pages) nor the math library.
#
# A Qt header is known by the module folder that holds it (<QWidget> lies in
# QtWidgets/), a project header by the src/ folder it names or lands in
# ("shell/X.h", "../widgets/X.h").  Every forbidden include is listed as
# "forbidden include: <file>:<line>: <header> (<module or folder>)" and the
# script fails.
cmake_minimum_required(VERSION 3.25)
if(NOT SOURCE_ROOT OR NOT IS_DIRECTORY "${SOURCE_ROOT}/src")
  message(FATAL_ERROR "CheckLayering: SOURCE_ROOT must hold a src folder")
endif()

set(_layers platform mathlib foundation core link widgets launcher launcherui installer documents)
set(_folders_platform platform)
set(_folders_mathlib mathlib)
set(_folders_foundation foundation)
set(_folders_core core foundation platform mathlib)
set(_folders_link link core foundation platform mathlib)
set(_folders_widgets widgets foundation)
set(_folders_launcher launcher foundation platform)
set(_folders_launcherui launcherui launcher foundation platform widgets)
set(_folders_installer installer foundation widgets)
set(_folders_documents documents foundation platform widgets)
set(_qt_platform QtCore QtSql)
set(_qt_mathlib)
set(_qt_foundation QtCore)
set(_qt_core QtCore)
set(_qt_link QtCore QtSerialPort)
set(_qt_widgets QtCore QtGui QtWidgets QtPrintSupport)
set(_qt_launcher QtCore QtGui)
set(_qt_launcherui QtCore QtGui QtWidgets QtNetwork)
set(_qt_installer QtCore QtGui QtWidgets)
set(_qt_documents QtCore QtGui QtWidgets QtSql QtDBus)

# The Qt modules that hold a header of this name (none: not a Qt header).
function(_qt_modules_of header out)
  set(_found)
  if(header MATCHES "^(Qt[A-Za-z]+)/")
    set(_found "${CMAKE_MATCH_1}")
  elseif(QT_INCLUDE_ROOT AND NOT header MATCHES "/" AND header MATCHES "^[Qq]")
    file(GLOB _hits LIST_DIRECTORIES false "${QT_INCLUDE_ROOT}/Qt*/${header}")
    foreach(_hit IN LISTS _hits)
      get_filename_component(_dir "${_hit}" DIRECTORY)
      get_filename_component(_module "${_dir}" NAME)
      list(APPEND _found "${_module}")
    endforeach()
  endif()
  set(${out} "${_found}" PARENT_SCOPE)
endfunction()

# The src/ folder a project header belongs to (empty: not a project header).
function(_src_folder_of file header quoted out)
  set(_folder)
  get_filename_component(_here "${file}" DIRECTORY)
  get_filename_component(_src "${SOURCE_ROOT}/src" ABSOLUTE)
  if(quoted AND EXISTS "${_here}/${header}")
    get_filename_component(_target "${_here}/${header}" ABSOLUTE)
    file(RELATIVE_PATH _rel "${_src}" "${_target}")
    if(_rel MATCHES "^([^./][^/]*)/")
      set(_folder "${CMAKE_MATCH_1}")
    elseif(_rel MATCHES "^\\.\\./")
      set(_folder "<outside src>")
    endif()
  elseif(header MATCHES "^\\.\\./")
    set(_folder "<outside src>")
  elseif(header MATCHES "^([^/]+)/")
    if(IS_DIRECTORY "${_src}/${CMAKE_MATCH_1}")
      set(_folder "${CMAKE_MATCH_1}")
    endif()
  endif()
  set(${out} "${_folder}" PARENT_SCOPE)
endfunction()

set(_faults)
set(_checked 0)
foreach(_layer IN LISTS _layers)
  file(GLOB_RECURSE _files "${SOURCE_ROOT}/src/${_layer}/*.h" "${SOURCE_ROOT}/src/${_layer}/*.hpp"
       "${SOURCE_ROOT}/src/${_layer}/*.cpp" "${SOURCE_ROOT}/src/${_layer}/*.c")
  foreach(_file IN LISTS _files)
    math(EXPR _checked "${_checked} + 1")
    file(RELATIVE_PATH _shown "${SOURCE_ROOT}" "${_file}")
    file(STRINGS "${_file}" _lines)
    set(_number 0)
    foreach(_line IN LISTS _lines)
      math(EXPR _number "${_number} + 1")
      if(NOT _line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
        continue()
      endif()
      set(_quoted OFF)
      if(CMAKE_MATCH_1 STREQUAL "\"")
        set(_quoted ON)
      endif()
      set(_header "${CMAKE_MATCH_2}")
      _qt_modules_of("${_header}" _modules)
      if(_modules)
        set(_allowed OFF)
        foreach(_module IN LISTS _modules)
          if(_module IN_LIST _qt_${_layer})
            set(_allowed ON)
          endif()
        endforeach()
        if(NOT _allowed)
          list(JOIN _modules "," _which)
          list(APPEND _faults "${_shown}:${_number}: ${_header} (${_which})")
        endif()
        continue()
      endif()
      _src_folder_of("${_file}" "${_header}" ${_quoted} _folder)
      if(_folder AND NOT _folder IN_LIST _folders_${_layer})
        list(APPEND _faults "${_shown}:${_number}: ${_header} (${_folder})")
      endif()
    endforeach()
  endforeach()
endforeach()

if(_faults)
  foreach(_fault IN LISTS _faults)
    message("forbidden include: ${_fault}")
  endforeach()
  list(LENGTH _faults _count)
  message(FATAL_ERROR "${_count} forbidden include(s) in the layered libraries")
endif()
message("layering: ${_checked} files of the layered libraries include only what they may")
