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
#   Without SEES the library sees every folder of src/; with SEES (a lower
#   layer) it sees only its own folder and the listed ones, and only the
#   Qt modules that LIBS names.
function(qelto_library sub)
  cmake_parse_arguments(ARG "" "" "LIBS;SEES" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h"
       "${CMAKE_CURRENT_SOURCE_DIR}/*.qrc")
  add_library(qelto_${sub} STATIC ${_srcs})
  if(DEFINED ARG_SEES)
    qelto_layer_includes(qelto_${sub} ${sub} ${ARG_SEES})
  else()
    target_include_directories(qelto_${sub} PUBLIC "${CMAKE_SOURCE_DIR}/src")
  endif()
  target_link_libraries(qelto_${sub} PUBLIC ${ARG_LIBS})
endfunction()

# qelto_tests(<sub> LIBS <targets...> [LABELS <labels...>])
#   Every tests/<sub>/tst_*.cpp becomes one test executable and one CTest test,
#   run under the offscreen platform with a fixed locale.
function(qelto_tests sub)
  cmake_parse_arguments(ARG "" "" "LIBS;LABELS" ${ARGN})
  file(GLOB _tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp")
  file(GLOB _support CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/support_*.cpp")
  foreach(_t IN LISTS _tests)
    get_filename_component(_name "${_t}" NAME_WE)
    set(_target ${sub}_${_name})
    add_executable(${_target} "${_t}" ${_support})
    target_include_directories(${_target} PRIVATE "${CMAKE_SOURCE_DIR}/src" "${CMAKE_SOURCE_DIR}/tests")
    target_link_libraries(${_target} PRIVATE ${ARG_LIBS} Qt6::Test)
    target_compile_definitions(${_target} PRIVATE
      QELTO_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
      QELTO_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
      QELTO_STAGE_DIR="${QELTO_STAGE_DIR}"
      QELTO_BINARY_DIR="${CMAKE_BINARY_DIR}")
    add_test(NAME ${_target} COMMAND ${_target})
    set_tests_properties(${_target} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8"
      LABELS "${sub};${ARG_LABELS}"
      TIMEOUT 300)
  endforeach()
endfunction()
