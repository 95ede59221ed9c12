# vortiq_add_test(<name> SOURCES ... [LIBS ...] [DISPLAY] [QT])
#   One GoogleTest executable per test file group, registered with ctest.
#   QT links the main that creates a QApplication; DISPLAY runs the test on its
#   own Xvfb display with Mesa's software OpenGL.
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
# window's recording test). Sanitizer builds are unoptimised and instrumented:
# ten times more again.
set(VORTIQ_TEST_TIMEOUT 30)
set(VORTIQ_DISPLAY_TEST_TIMEOUT 600)
if(VORTIQ_SANITIZE)
  math(EXPR VORTIQ_TEST_TIMEOUT "${VORTIQ_TEST_TIMEOUT} * 10")
  math(EXPR VORTIQ_DISPLAY_TEST_TIMEOUT "${VORTIQ_DISPLAY_TEST_TIMEOUT} * 10")
endif()

function(vortiq_add_test name)
  cmake_parse_arguments(ARG "DISPLAY;QT" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock)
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
    set_tests_properties(${name} PROPERTIES TIMEOUT ${VORTIQ_DISPLAY_TEST_TIMEOUT})
  else()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT ${VORTIQ_TEST_TIMEOUT})
  endif()
endfunction()
