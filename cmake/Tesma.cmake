# Helpers shared by the per-folder CMakeLists.

# tesma_add_gtest(name SOURCES a.cpp ... LIBS lib ... [QT])
# QT: the program gets the Qt test main (offscreen QApplication) instead of gtest_main.
function(tesma_add_gtest name)
  cmake_parse_arguments(T "QT" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_link_libraries(${name} PRIVATE tesma_qt_test_main)
    get_property(pch GLOBAL PROPERTY TESMA_WINDOW_TEST_PCH)
    if(pch)
      target_precompile_headers(${name} REUSE_FROM ${pch})
    endif()
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} tesma_test_support GTest::gtest GTest::gmock tesma_flags)
  # Listing the tests at ctest time keeps sanitizer and display settings in one place (scripts/test).
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()

# tesma_add_bench(name SOURCES a.cpp ... LIBS lib ...)
function(tesma_add_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main tesma_flags)
endfunction()

# Precompiled headers for the window libraries and the window tests: the Qt Widgets and test headers
# that nearly every window and window test reads, parsed once per library instead of once per file.
option(TESMA_PCH "Precompile the common Qt headers of the window targets" ON)
set(TESMA_WINDOW_HEADERS <QAction> <QApplication> <QComboBox> <QDialog> <QHeaderView> <QKeyEvent> <QLabel>
  <QLineEdit> <QMenu> <QMenuBar> <QPlainTextEdit> <QPushButton> <QTableView> <QTimer> <functional> <string> <vector>)

# tesma_window_pch(target): the window headers precompiled for target's own files.
function(tesma_window_pch target)
  if(TESMA_PCH)
    target_precompile_headers(${target} PRIVATE ${TESMA_WINDOW_HEADERS})
  endif()
endfunction()

# tesma_window_test_pch(target): target precompiles the window and test headers, and every window test
# program reuses them; so it links what they all link, and all compile with -pthread, which some
# libraries (RE2) bring. QtTest stays out: it gives each program a definition of its own
# (QT_TESTCASE_BUILDDIR), which would make the shared header unusable.
function(tesma_window_test_pch target)
  if(TESMA_PCH)
    target_link_libraries(${target} PUBLIC GTest::gmock)
    target_compile_options(${target} PUBLIC -pthread)
    target_precompile_headers(${target} PRIVATE ${TESMA_WINDOW_HEADERS} <gtest/gtest.h> <gmock/gmock.h>)
    set_property(GLOBAL PROPERTY TESMA_WINDOW_TEST_PCH ${target})
  endif()
endfunction()

# tesma_menu_owner_library(target): target registers owners of main menu items from objects of its
# own files (main/menu_owners.h); nothing else refers to those files, so the program links the
# library whole. Such a library is no link dependency of tesma_main.
function(tesma_menu_owner_library target)
  set_property(GLOBAL APPEND PROPERTY TESMA_MENU_OWNER_LIBRARIES ${target})
endfunction()
