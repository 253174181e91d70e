// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/commandline.h"

#include "about/buildinfo.h"
#include "about/versiontext.h"

#include <string_view>

namespace tessaly {

// Answers the help and version options as plain text on a stream the caller supplies. The scan
// reads the raw arguments without changing them, so they can still be handed to Qt afterwards, and
// the returned value tells the caller whether to exit or to go on starting.
std::string commandLineHelp()
{
    return "Usage: tessaly [--help] [--version] [Qt options]\n\n"
           "Follows COVID-19 case rates in England by local authority area and age band.\n"
           "Tessaly opens its window, downloads the newest daily case counts from the case\n"
           "service named by the setting caseDataEndpoint and keeps them in a local store.\n\n"
           "Options:\n"
           "  -h, --help     Show this help and exit.\n"
           "  -v, --version  Show the version and licence and exit.\n"
           "Qt's own options, such as -platform NAME, are accepted as well.\n\n"
           "Files:\n"
           "  $XDG_DATA_HOME/Tessaly/Tessaly/Tessaly.sqlite (default ~/.local/share/...)\n"
           "      the store of case counts and population figures\n"
           "  $XDG_CONFIG_HOME/Tessaly/Tessaly.conf (default ~/.config/...)\n"
           "      the settings, caseDataEndpoint among them\n\n"
           "tessaly-export writes the same figures as CSV; see tessaly-export --help.\n";
}

std::optional<int> answerInformationalOptions(int argc, const char *const *argv, std::ostream &out)
{
    // Starts at 1 because argv[0] is the program's own name. The first match wins: "--version
    // --help" writes only the version.
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            out << commandLineHelp();
            // The stream's state becomes the exit code, so an answer that failed to be written
            // gives 1 instead of 0.
            return out ? 0 : 1;
        }
        if (argument == "--version" || argument == "-v") {
            out << about::versionText("tessaly") << about::populationSource << '\n';
            return out ? 0 : 1;
        }
    }
    return std::nullopt;
}

} // namespace tessaly
