// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>
#include <string_view>

namespace tessaly::about {

// What `program --version` writes: the program's name and version on the first line, then its
// copyright, licence and warranty, each line ending in a newline.
std::string versionText(std::string_view program);

} // namespace tessaly::about
