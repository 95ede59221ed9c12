# vortiq_add_test(<name> SOURCES ... [LIBS ...] [DISPLAY] [QT])
#   One GoogleTest executable per test file group, registered with ctest.
#   QT links the main that creates a QApplication; DISPLAY runs the test on its
#   own Xvfb display with Mesa's software OpenGL.
# vortiq_threaded_tests(<test>...)
#   Marks tests in which our own threads run (label "threads"); the target
#   vortiq_threaded_tests builds just them, for the ThreadSanitizer build.
find_package(GTest REQUIRED)

set(VORTIQ_TEST_SUPPORT ${CMAKE_CURRENT_LIST_DIR}/../tests/support)
add_library(vortiq_test_main STATIC ${VORTIQ_TEST_SUPPORT}/gtest_main.cpp)
target_link_libraries(vortiq_test_main PUBLIC GTest::gtest vortiq_common)
target_include_directories(vortiq_test_main PUBLIC ${VORTIQ_TEST_SUPPORT})
if(VORTIQ_QT)
  add_library(vortiq_qt_test_main STATIC ${VORTIQ_TEST_SUPPORT}/qt_gtest_main.cpp)
  target_link_libraries(vortiq_qt_test_main PUBLIC GTest::gtest vortiq_common Qt6::Widgets)
  target_include_directories(vortiq_qt_test_main PUBLIC ${VORTIQ_TEST_SUPPORT})
endif()

# Time limits near ten times the slowest test of each kind (Release, two tests
# at once on two shared cores): 3 s without a display, 66 s with one (the
# window's recording test). Sanitizer builds stretch them (see Sanitizers.cmake).
set(VORTIQ_TEST_TIMEOUT 30)
set(VORTIQ_DISPLAY_TEST_TIMEOUT 600)

# vortiq_set_test_limits(<test> <seconds>)
#   Every test is registered through here: its time limit, stretched in
#   sanitizer builds, and the sanitizers' options and suppressions.
function(vortiq_set_test_limits name seconds)
  math(EXPR timeout "${seconds} * ${VORTIQ_TEST_TIME_FACTOR}")
  set_tests_properties(${name} PROPERTIES TIMEOUT ${timeout})
  if(VORTIQ_SANITIZER_ENVIRONMENT)
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT ${VORTIQ_SANITIZER_ENVIRONMENT})
  endif()
endfunction()

function(vortiq_add_test name)
  cmake_parse_arguments(ARG "DISPLAY;QT" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock)
  vortiq_sanitizer_support(${name})
  if(ARG_QT)
    target_link_libraries(${name} PRIVATE vortiq_qt_test_main)
  else()
    target_link_libraries(${name} PRIVATE vortiq_test_main)
  endif()
  target_compile_definitions(${name} PRIVATE
    VORTIQ_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    VORTIQ_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
  if(ARG_DISPLAY)
    add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/scripts/with-xvfb.sh $<TARGET_FILE:${name}>)
    vortiq_set_test_limits(${name} ${VORTIQ_DISPLAY_TEST_TIMEOUT})
  else()
    add_test(NAME ${name} COMMAND ${name})
    vortiq_set_test_limits(${name} ${VORTIQ_TEST_TIMEOUT})
  endif()
endfunction()

add_custom_target(vortiq_threaded_tests)
function(vortiq_threaded_tests)
  foreach(name IN LISTS ARGN)
    set_property(TEST ${name} APPEND PROPERTY LABELS threads)
    add_dependencies(vortiq_threaded_tests ${name})
  endforeach()
endfunction()
