// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

// tessaly-population-generator: writes the population file of the sample world.

#include "about/versiontext.h"
#include "tools/sampleservice/world.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

int main(int argc, char **argv)
{
    using namespace tessaly::sampleservice;
    WorldOptions options;
    std::string output;
    if (argc == 2 && std::string(argv[1]) == "--version") {
        std::cout << tessaly::about::versionText("tessaly-population-generator");
        return EXIT_SUCCESS;
    }
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        const std::string value = argv[i + 1];
        if (flag == "--output")
            output = value;
        else if (flag == "--seed")
            options.seed = std::stoull(value);
        else {
            std::cerr << "Unknown option " << flag << "\n";
            return EXIT_FAILURE;
        }
    }
    if (output.empty()) {
        std::cerr << "Usage: tessaly-population-generator --output FILE [--seed N]\n";
        return EXIT_FAILURE;
    }
    // Only the areas and their people matter here: one day of cases keeps it quick.
    options.lastDate = options.firstDate;
    const std::string csv = World(options).populationCsv();
    std::ofstream file(output, std::ios::binary | std::ios::trunc);
    file << csv;
    file.close();
    if (!file) {
        std::cerr << "Cannot write " << output << "\n";
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
