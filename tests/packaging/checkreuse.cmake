# SPDX-FileCopyrightText: 2026 The Tessaly developers
# SPDX-License-Identifier: GPL-3.0-or-later

# cmake -DSOURCE_DIR=<repository> -P checkreuse.cmake
# Every file of the repository says under which licence it is and whose it is (REUSE): `reuse lint`
# passes. scripts/add-license-headers adds the tags a new file lacks.
cmake_minimum_required(VERSION 3.24)

find_program(reuse reuse)
if(NOT reuse)
  message(FATAL_ERROR "reuse is not installed; scripts/install-deps installs it")
endif()
execute_process(COMMAND ${reuse} --root ${SOURCE_DIR} lint WORKING_DIRECTORY ${SOURCE_DIR}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "reuse lint failed (${result}); scripts/add-license-headers adds missing tags:\n${output}")
endif()
