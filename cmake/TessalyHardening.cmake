# SPDX-FileCopyrightText: 2026 The Tessaly developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Hardening for optimised builds, the flags Debian builds its own packages with: fortified C library
# calls, a strong stack protector, position-independent executables and relocations made read-only
# and bound at start. _FORTIFY_SOURCE needs optimisation, so Debug builds go without it. Sanitizer
# builds go without all of it: the fortified calls would bypass the sanitizers' own checks.
option(TESSALY_HARDENING "Build optimised programs with hardening flags" ON)

if(TESSALY_HARDENING AND NOT TESSALY_SANITIZE)
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  add_compile_options(-fstack-protector-strong)
  # A level the caller chose in CXXFLAGS (dpkg-buildflags, say) wins over ours.
  if(NOT CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE")
    add_compile_options("$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-D_FORTIFY_SOURCE=2>")
  endif()
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
