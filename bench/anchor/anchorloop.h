// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "tools/sampleservice/world.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tessaly::bench {

// One case record of the sample world, by index into the world's areas, dates and labels.
struct CompactRecord {
    std::uint16_t area;
    std::uint16_t date;
    std::uint8_t label;
    std::int32_t cases;
};

// The records of every row in the order the pages deliver them, prepared before any clock starts.
std::vector<CompactRecord> allRecords(const sampleservice::World &world);

// Rows (records) per transaction of the anchor loop.
constexpr std::size_t kAnchorCommitRows = 1024;

struct AnchorFigures {
    double recordsPerSecond = 0;
    double seconds = 0;
    double cpuSeconds = 0;        // CPU time of the calling thread during the loop
    std::uintmax_t fileBytes = 0; // the database file after a truncating checkpoint
};

// The anchor: the plainest way to keep these records in SQLite. A rowid table with one unique
// index, WAL, synchronous=NORMAL, one prepared upsert, a commit every kAnchorCommitRows rows, the
// records in the order the service sends them, into a new database `file`.
AnchorFigures anchorLoop(const std::string &file, const sampleservice::World &world,
                         const std::vector<CompactRecord> &records);

} // namespace tessaly::bench
