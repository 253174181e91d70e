# SPDX-FileCopyrightText: 2026 The Tessaly developers
# SPDX-License-Identifier: GPL-3.0-or-later

# cmake -DVERSION=x.y.z -DTESSALY=... -DEXPORT=... -DSAMPLE_SERVICE=... -DPOPULATION_GENERATOR=...
#       -P checknodisplay.cmake, run without DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM.
# Each program answers --version (and the app --help) with exit status 0 and the expected first line.
cmake_minimum_required(VERSION 3.24)

foreach(variable DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM)
  if(DEFINED ENV{${variable}})
    message(FATAL_ERROR "${variable} is set; this check runs without a display")
  endif()
endforeach()

set(cases
  "TESSALY|--help|Usage: tessaly "
  "TESSALY|-h|Usage: tessaly "
  "TESSALY|--version|tessaly ${VERSION}\n"
  "TESSALY|-v|tessaly ${VERSION}\n"
  "EXPORT|--help|Usage: tessaly-export "
  "EXPORT|--version|tessaly-export ${VERSION}\n"
  "SAMPLE_SERVICE|--version|tessaly-sample-service ${VERSION}\n"
  "POPULATION_GENERATOR|--version|tessaly-population-generator ${VERSION}\n")
set(failures "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 program)
  list(GET parts 1 option)
  list(GET parts 2 expected)
  execute_process(COMMAND ${${program}} ${option} RESULT_VARIABLE result OUTPUT_VARIABLE output
                  ERROR_VARIABLE error)
  string(FIND "${output}" "${expected}" at)
  if(NOT result EQUAL 0 OR NOT at EQUAL 0)
    string(APPEND failures "\n${${program}} ${option}: exit status ${result}, expected output starting "
                           "\"${expected}\", got:\n${output}${error}")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
