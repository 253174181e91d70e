# SPDX-FileCopyrightText: 2026 The Tessaly developers
# SPDX-License-Identifier: GPL-3.0-or-later

# cmake -DBUILD_DIR=<build folder> -DPREFIX=<empty folder to install into> -P checkinstall.cmake
# Installs what `cmake --install` installs into PREFIX, checks that every file a desktop needs is
# there, validates the menu entry and the metainfo with the desktop's own tools, and runs the
# installed export tool away from the build folder.
cmake_minimum_required(VERSION 3.24)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    string(JOIN " " command ${ARGN})
    message(FATAL_ERROR "${command} failed (${result}):\n${output}")
  endif()
  set(output "${output}" PARENT_SCOPE)
endfunction()

foreach(tool desktop-file-validate appstreamcli)
  find_program(${tool}_path ${tool})
  if(NOT ${tool}_path)
    message(FATAL_ERROR "${tool} is not installed; scripts/install-deps installs it")
  endif()
endforeach()

file(REMOVE_RECURSE ${PREFIX})
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX})

set(id org.tessaly.Tessaly)
set(desktop ${PREFIX}/share/applications/${id}.desktop)
set(metainfo ${PREFIX}/share/metainfo/${id}.metainfo.xml)
set(expected
  ${PREFIX}/bin/tessaly
  ${PREFIX}/bin/tessaly-export
  ${PREFIX}/bin/tessaly-import
  ${desktop}
  ${metainfo}
  ${PREFIX}/share/icons/hicolor/scalable/apps/${id}.svg
  ${PREFIX}/share/man/man1/tessaly.1.gz
  ${PREFIX}/share/man/man1/tessaly-export.1.gz
  ${PREFIX}/share/man/man1/tessaly-import.1.gz
  ${PREFIX}/share/doc/tessaly/copyright)
foreach(file ${expected})
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
foreach(program tessaly tessaly-export tessaly-import)
  run(test -x ${PREFIX}/bin/${program})
endforeach()

run(${desktop-file-validate_path} ${desktop})
if(NOT output STREQUAL "")
  message(FATAL_ERROR "desktop-file-validate has remarks on ${desktop}:\n${output}")
endif()
run(${appstreamcli_path} validate --no-net ${metainfo})
# The metainfo, the menu entry and the icon fit together as a desktop installs them.
run(${appstreamcli_path} validate-tree --no-net ${PREFIX})

# The menu entry starts the installed program and shows the installed icon.
file(STRINGS ${desktop} exec_line REGEX "^Exec=")
file(STRINGS ${desktop} icon_line REGEX "^Icon=")
if(NOT exec_line STREQUAL "Exec=tessaly" OR NOT icon_line STREQUAL "Icon=${id}")
  message(FATAL_ERROR "the menu entry's ${exec_line} / ${icon_line} do not name the installed files")
endif()

# Nothing the installed tools need is left behind in the build folder.
run(${CMAKE_COMMAND} -E env --unset=TESSALY_BINARY_DIR ${PREFIX}/bin/tessaly-export --help)
if(NOT output MATCHES "Usage: tessaly-export")
  message(FATAL_ERROR "the installed tessaly-export --help wrote:\n${output}")
endif()
run(${CMAKE_COMMAND} -E env --unset=TESSALY_BINARY_DIR ${PREFIX}/bin/tessaly-import --help)
if(NOT output MATCHES "Usage: tessaly-import")
  message(FATAL_ERROR "the installed tessaly-import --help wrote:\n${output}")
endif()
