# SPDX-FileCopyrightText: 2026 The Tessaly developers
# SPDX-License-Identifier: GPL-3.0-or-later

# tessaly_add_test(NAME name SOURCES a.cpp ... LIBS lib ... [QT] [TIMEOUT seconds])
# Builds one test executable and registers it with CTest. Each test runs with its own data and
# config folders under the build tree, so it never touches the user's store or settings, and with
# the offscreen platform so GUI tests need no display. QT marks a QtTest executable (no gtest_main).
function(tessaly_add_test)
  cmake_parse_arguments(T "QT" "NAME;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  if(T_QT)
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} Qt6::Test)
  else()
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  endif()
  tessaly_set_warnings(${T_NAME})
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  # The test's area (its folder under tests/) is its label and its build target, so that a run can
  # build and run only some areas: cmake --build --target tests_store; ctest -L '^store$'.
  get_filename_component(area ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  if(NOT TARGET tests_${area})
    add_custom_target(tests_${area})
  endif()
  add_dependencies(tests_${area} ${T_NAME})
  set(home ${CMAKE_BINARY_DIR}/test-home/${T_NAME})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  if(TESSALY_SANITIZE)
    # Sanitized code runs several times slower (ThreadSanitizer up to ten times).
    math(EXPR T_TIMEOUT "${T_TIMEOUT} * 4")
  endif()
  set_tests_properties(${T_NAME} PROPERTIES
    TIMEOUT ${T_TIMEOUT}
    LABELS ${area}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_DATA_HOME=${home}/data;XDG_CONFIG_HOME=${home}/config;XDG_CACHE_HOME=${home}/cache;XDG_RUNTIME_DIR=${home}/runtime;TESSALY_BINARY_DIR=${CMAKE_BINARY_DIR};QT_QUICK_BACKEND=software")
  file(MAKE_DIRECTORY ${home}/runtime)
  file(CHMOD ${home}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endfunction()

# gtest-based tests that need a QCoreApplication/QGuiApplication get it from tests/support/qtmain.cpp.
