// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

// --help and --version are answered before any GUI exists; every other argument is left for the
// application and Qt.

#include "app/commandline.h"
#include "about/buildinfo.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Checks which command lines are answered with text and an exit code, and which are left alone.
// answer() runs answerInformationalOptions() on a list of arguments, collects its output in a
// string stream and returns both results together. An empty exit code with no output means that
// the application should go on.
struct Answer {
    std::optional<int> exitCode;
    std::string output;
};

Answer answer(std::vector<const char *> arguments)
{
    // Fills the place of argv[0], so the cases list just what a user types: {"--version"} is
    // passed with a count of 2.
    arguments.insert(arguments.begin(), "tessaly");
    std::ostringstream out;
    const auto exitCode = tessaly::answerInformationalOptions(int(arguments.size()), arguments.data(), out);
    return {exitCode, out.str()};
}

TEST(CommandLine, AnswersHelpAndVersionWhereverTheyStand)
{
    const std::string version = "tessaly " + std::string(tessaly::about::version) + "\n";
    struct Case {
        const char *name;
        std::vector<const char *> arguments;
        std::string firstLine;
    };
    // The last two cases show that the search goes past Qt's options and their values, and that
    // the earlier of two informational options decides.
    const Case cases[] = {
        {"--help", {"--help"}, "Usage: tessaly [--help] [--version] [Qt options]\n"},
        {"-h", {"-h"}, "Usage: tessaly [--help] [--version] [Qt options]\n"},
        {"--version", {"--version"}, version},
        {"-v", {"-v"}, version},
        {"after a Qt option", {"-platform", "offscreen", "--version"}, version},
        {"the first one wins", {"--version", "--help"}, version},
    };
    for (const auto &c : cases) {
        const Answer run = answer(c.arguments);
        // An empty optional is not equal to 0, so an unanswered option fails here too.
        EXPECT_EQ(run.exitCode, 0) << c.name;
        // Compares up to and including the first newline. Without one, npos + 1 wraps to 0 and the
        // empty string fails the comparison.
        EXPECT_EQ(run.output.substr(0, run.output.find('\n') + 1), c.firstLine) << c.name;
    }
}

TEST(CommandLine, VersionNamesTheLicenceAndThePopulationSource)
{
    const Answer run = answer({"--version"});
    EXPECT_NE(run.output.find("GPL-3.0-or-later"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(tessaly::about::populationSource), std::string::npos) << run.output;
}

TEST(CommandLine, LeavesEverythingElseToTheApplication)
{
    struct Case {
        const char *name;
        std::vector<const char *> arguments;
    };
    // "--helpful" begins with a known option and "version" lacks its dashes, so matching by prefix
    // or by bare word would fail here.
    const Case cases[] = {
        {"no arguments", {}},
        {"Qt's options", {"-platform", "offscreen", "-qwindowgeometry", "800x600"}},
        {"an unknown option", {"--helpful"}},
        {"a word", {"version"}},
    };
    for (const auto &c : cases) {
        const Answer run = answer(c.arguments);
        EXPECT_FALSE(run.exitCode.has_value()) << c.name;
        EXPECT_TRUE(run.output.empty()) << c.name << ": " << run.output;
    }
}

} // namespace
