# SPDX-FileCopyrightText: 2026 The Tessaly developers
# SPDX-License-Identifier: GPL-3.0-or-later

# cmake -DBUILD_DIR=<build folder> -DOUT=<folder for the package> -P checkdeb.cmake
# Builds the Debian package with cpack and checks it as a packager would: lintian reports no error
# and no warning (the info tags it finds are printed), and the change log's newest entry is the
# package's version.
cmake_minimum_required(VERSION 3.24)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    string(JOIN " " command ${ARGN})
    message(FATAL_ERROR "${command} failed (${result}):\n${output}")
  endif()
  set(output "${output}" PARENT_SCOPE)
endfunction()

get_filename_component(cmake_dir ${CMAKE_COMMAND} DIRECTORY)
foreach(tool cpack lintian dpkg-deb)
  find_program(${tool}_path ${tool} HINTS ${cmake_dir})
  if(NOT ${tool}_path)
    message(FATAL_ERROR "${tool} is not installed; scripts/install-deps installs it")
  endif()
endforeach()

file(REMOVE_RECURSE ${OUT})
run(${cpack_path} -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${OUT})
file(GLOB packages ${OUT}/*.deb)
list(LENGTH packages count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "cpack wrote ${count} packages into ${OUT}: ${packages}")
endif()

# --fail-on makes lintian's exit status say whether an error or a warning was found; -I lists the
# info tags as well, so that the log shows them. The tags packaging/tessaly.lintian-overrides
# overrides, each with its reason, do not count (--show-overrides would count them).
execute_process(COMMAND ${lintian_path} -I --fail-on error,warning ${packages}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
message(STATUS "lintian ${packages}:\n${output}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "lintian found errors or warnings (exit status ${result})")
endif()

run(${dpkg-deb_path} -f ${packages} Version)
string(STRIP "${output}" version)
set(contents ${OUT}/contents)
run(${dpkg-deb_path} -x ${packages} ${contents})
run(gzip -dc ${contents}/usr/share/doc/tessaly/changelog.Debian.gz)
if(NOT output MATCHES "^tessaly \\(([^)]*)\\)")
  message(FATAL_ERROR "the package's changelog.Debian.gz does not start with an entry:\n${output}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL version)
  message(FATAL_ERROR "the newest entry of packaging/changelog.Debian is for ${CMAKE_MATCH_1}, the package is "
                      "${version}: add an entry for it")
endif()
