// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "about/versiontext.h"

#include "about/buildinfo.h"

namespace tessaly::about {

std::string versionText(std::string_view program)
{
    std::string text;
    text.append(program).append(" ").append(version).append("\n");
    text.append(copyright).append("\n");
    text.append("Licence ").append(licence);
    text += ": GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
            "This is free software: you are free to change and redistribute it.\n"
            "There is NO WARRANTY, to the extent permitted by law.\n";
    return text;
}

} // namespace tessaly::about
