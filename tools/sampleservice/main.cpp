// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

// tessaly-sample-service: serves the synthetic case data on 127.0.0.1 until SIGINT or SIGTERM.

#include "about/versiontext.h"
#include "tools/sampleservice/sampleservice.h"

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

// Runs the sample service as a command-line program: it reads flags into a ServiceOptions, starts
// a SampleService and sleeps until a stop signal arrives. The service listens on a thread of its
// own while main() waits in sigwait(), so the order has to stay: block the signals, start, wait,
// stop. Values that are no number, zero sizes and a failed start travel as exceptions to the one
// handler at the end, while unknown or incomplete flags print the usage text.
void usage()
{
    std::cerr << "Usage: tessaly-sample-service [--port N] [--page-size LINES] [--first-date yyyy-MM-dd]\n"
                 "                              [--last-date yyyy-MM-dd] [--areas N] [--seed N]\n"
                 "                              [--slow-pause-ms N] [--trickle-rate BYTES_PER_SECOND]\n"
                 "                              [--fault KIND[@PAGE]]...\n"
                 "KIND is error-page, cut-off, slow, short-row, crlf, status-NNN (an empty answer with that\n"
                 "status), redirect (301 to the same address), not-csv (200 with an HTML page), trickle (the\n"
                 "header line, then the rest a byte at a time at --trickle-rate, 2 bytes a second by default),\n"
                 "stall (the header line, then nothing, with the connection kept open), bad-date=VALUE (the\n"
                 "page's first row has the date VALUE) or bad-count=VALUE (the last count of the page's\n"
                 "middle row is VALUE; VALUE may be empty); without @PAGE it hits every page.\n"
                 "Pages hold --page-size lines, so a small size makes more pages than one update fetches.\n"
                 "--version shows the version and licence, --help this text.\n";
}

} // namespace

int main(int argc, char **argv)
{
    using namespace tessaly::sampleservice;
    ServiceOptions options;
    int port = 8080;
    try {
        // Flags act in the order given, so "--port x --help" fails on the port, where stoi()
        // throws, before --help is reached.
        for (int i = 1; i < argc; ++i) {
            const std::string flag = argv[i];
            if (flag == "--help" || flag == "-h") {
                usage();
                return EXIT_SUCCESS;
            }
            if (flag == "--version") {
                std::cout << tessaly::about::versionText("tessaly-sample-service");
                return EXIT_SUCCESS;
            }
            // Every flag from here on takes a value, so an unknown flag in last place is reported
            // as a missing value, not as an unknown option.
            if (i + 1 >= argc) {
                std::cerr << "Missing value for " << flag << "\n";
                usage();
                return EXIT_FAILURE;
            }
            const std::string value = argv[++i];
            if (flag == "--port")
                port = std::stoi(value);
            else if (flag == "--page-size")
                options.pageSize = std::stoul(value);
            else if (flag == "--first-date")
                options.world.firstDate = value;
            else if (flag == "--last-date")
                options.world.lastDate = value;
            else if (flag == "--areas")
                options.world.areaCount = std::stoi(value);
            else if (flag == "--seed")
                options.world.seed = std::stoull(value);
            else if (flag == "--slow-pause-ms")
                options.slowPause = std::chrono::milliseconds(std::stoi(value));
            else if (flag == "--trickle-rate")
                options.trickleBytesPerSecond = std::stoul(value);
            else if (flag == "--fault") {
                const auto fault = Fault::parse(value);
                if (!fault) {
                    std::cerr << "Unknown fault " << value << "\n";
                    usage();
                    return EXIT_FAILURE;
                }
                // Each --fault adds to the list, so several can hit the same page.
                options.faults.push_back(*fault);
            } else {
                std::cerr << "Unknown option " << flag << "\n";
                usage();
                return EXIT_FAILURE;
            }
        }
        // With 0 lines a page, every page would start at row 0 and none would lie past the end, so
        // a client that fetches until the empty answer would never finish.
        if (options.pageSize == 0)
            throw std::invalid_argument("the page size must be at least 1");
        // SampleService::serveSlowly() takes a rate of 0 to mean a stall, so 0 cannot stand for a
        // slow trickle.
        if (options.trickleBytesPerSecond == 0)
            throw std::invalid_argument("the trickle rate must be at least 1 byte a second");

        // Wait for the stop signals synchronously instead of in a handler.
        sigset_t signals;
        sigemptyset(&signals);
        sigaddset(&signals, SIGINT);
        sigaddset(&signals, SIGTERM);
        // New threads inherit this mask, so it must be set before start(). A service thread with
        // the signals unblocked could receive SIGINT, and the default action would end the process
        // before sigwait() returned.
        pthread_sigmask(SIG_BLOCK, &signals, nullptr);

        SampleService service(options);
        service.start(port);
        // Printed after start(), which settles the port: with --port 0 the system picks a free
        // one, and endpoint() shows it. The flush lets a script wait for this line.
        std::cout << "Sample case-data service on " << service.endpoint() << " (" << service.world().areas().size()
                  << " areas, " << service.world().dates().front() << " to " << service.world().dates().back() << ", "
                  << service.world().rowCount() << " rows, pages of " << options.pageSize << " lines)" << std::endl;
        int received = 0;
        sigwait(&signals, &received);
        service.stop();
    } catch (const std::exception &error) {
        std::cerr << "tessaly-sample-service: " << error.what() << std::endl;
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
