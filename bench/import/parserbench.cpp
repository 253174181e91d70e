// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The case row parser alone over one page of 6,000 sample rows held in memory, and the line reader
// over the same bytes. A memchr scan for "{" over the same page, measured in the same run, is the
// baseline (the honest floor: the parser has to find every "{" too); a byte-by-byte count of "{" is
// printed beside it.

#include "import/casesparser.h"
#include "import/linereader.h"
#include "import/pageimport.h"
#include "tools/sampleservice/world.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

// Runs `pass` until at least half a second has gone by; returns bytes per second.
template <typename F> double rate(std::size_t bytes, F &&pass)
{
    std::size_t rounds = 0;
    const auto start = Clock::now();
    double seconds = 0;
    do {
        pass();
        ++rounds;
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
    } while (seconds < 0.5);
    return double(bytes) * double(rounds) / seconds;
}

} // namespace

int main()
{
    const tessaly::sampleservice::World world;
    std::vector<std::string> lines;
    std::string page;
    for (std::size_t i = 0; i < 6000; ++i) {
        lines.push_back(world.row(i));
        page += lines.back();
        page += '\n';
    }

    std::size_t sink = 0;
    const double scan = rate(page.size(), [&] {
        for (const std::string &line : lines)
            for (char c : line)
                sink += c == '{';
    });
    const double memchrScan = rate(page.size(), [&] {
        for (const std::string &line : lines) {
            const char *p = line.data();
            const char *end = p + line.size();
            while ((p = static_cast<const char *>(std::memchr(p, '{', std::size_t(end - p))))) {
                ++sink;
                ++p;
            }
        }
    });
    // The importer's form: views into the lines and band ids, one batch of 1,024 lines at a time.
    // Rows may be dated up to tomorrow, as in an update.
    const std::string latestDate = tessaly::importer::latestCaseDate({});
    tessaly::importer::CaseRows rows;
    tessaly::importer::CaseDates dates(latestDate);
    const double parse = rate(page.size(), [&] {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i % 1024 == 0)
                rows.clear();
            tessaly::importer::parseCasesLine(lines[i], rows, dates);
        }
        sink += rows.values.size();
    });
    // The form that hands out one store record (with its own texts) per value.
    std::vector<tessaly::store::AreaAgeDateCases> values;
    const double parseCopies = rate(page.size(), [&] {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i % 1024 == 0)
                values.clear();
            tessaly::importer::parseCasesLine(lines[i], values, latestDate);
        }
        sink += values.size();
    });
    const double read = rate(page.size(), [&] {
        tessaly::importer::LineReader reader;
        const tessaly::importer::LineSink count = [&](std::string_view line) { sink += line.size(); };
        for (std::size_t at = 0; at < page.size(); at += 16384)
            reader.feed(page.data() + at, std::min<std::size_t>(16384, page.size() - at), count);
        reader.finish(count);
    });

    const double mb = 1e6;
    std::printf("page: %zu lines, %.1f MB\n", lines.size(), page.size() / mb);
    std::printf("memchr scan for '{':        %5.0f MB/s (baseline)\n", memchrScan / mb);
    std::printf("byte-by-byte count of '{':  %5.0f MB/s (ratio to memchr %.2f)\n", scan / mb, scan / memchrScan);
    std::printf("row parser:                 %5.0f MB/s (ratio to memchr %.2f; target >= 1000 MB/s)\n", parse / mb,
                parse / memchrScan);
    std::printf("row parser, copied values:  %5.0f MB/s (ratio to memchr %.2f)\n", parseCopies / mb,
                parseCopies / memchrScan);
    std::printf("line reader:                %5.0f MB/s (ratio to memchr %.2f)\n", read / mb, read / memchrScan);
    return sink == 42 ? 1 : 0;
}
