# SPDX-FileCopyrightText: 2026 The Tessaly developers
# SPDX-License-Identifier: GPL-3.0-or-later

# TESSALY_SANITIZE: a comma-separated list of sanitizers ("address,undefined" or "thread") applied to
# every target of the project. A sanitizer finding ends the program with an error, so it fails the
# test that met it instead of scrolling past in the log.
set(TESSALY_SANITIZE "" CACHE STRING
    "Build every target with these sanitizers, e.g. address,undefined or thread (empty: none)")

if(TESSALY_SANITIZE)
  string(REPLACE "," ";" sanitizers "${TESSALY_SANITIZE}")
  foreach(s ${sanitizers})
    if(NOT s MATCHES "^(address|undefined|thread|leak)$")
      message(FATAL_ERROR "TESSALY_SANITIZE: unknown sanitizer '${s}' (use address, undefined, leak or thread)")
    endif()
  endforeach()
  if("thread" IN_LIST sanitizers AND ("address" IN_LIST sanitizers OR "leak" IN_LIST sanitizers))
    message(FATAL_ERROR "TESSALY_SANITIZE: thread cannot be combined with address or leak")
  endif()
  add_compile_options(-fsanitize=${TESSALY_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${TESSALY_SANITIZE})
endif()
