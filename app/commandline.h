// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <optional>
#include <ostream>
#include <string>

namespace tessaly {

// What `tessaly --help` writes.
std::string commandLineHelp();

// Answers --help (-h) and --version (-v) before the GUI application exists, so that both work
// without a display. Returns the exit code when the arguments asked for one of them (after writing
// the answer to `out`), nothing when the program should start. Any other argument, Qt's own
// options among them, is left for the application.
std::optional<int> answerInformationalOptions(int argc, const char *const *argv, std::ostream &out);

} // namespace tessaly
