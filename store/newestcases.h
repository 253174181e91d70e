// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct sqlite3_stmt;

namespace tessaly::store {

class Context;

// Reads the newest case rows of one area after another for one choice of age bands, as a fetch
// of AreaAgeDateCases for the area and bands, newest date first and by age (descending) within a
// date, with a limit, would return them; but only the counts, and stepping over no other band's
// rows where the store has its index by area and band. Use it within one call of Context::run()
// (and a ReadTransaction for one state of the store), and drop it before the context.
class NewestCaseReader {
public:
    NewestCaseReader(Context &context, const std::vector<std::string> &ages);
    ~NewestCaseReader();
    NewestCaseReader(const NewestCaseReader &) = delete;
    NewestCaseReader &operator=(const NewestCaseReader &) = delete;

    struct Rows {
        // The counts of the rows, newest first.
        std::vector<std::int32_t> cases;
        // The date of the newest row, as a fetch returns it; absent without rows or when it is empty.
        std::optional<std::string> newestDate;
    };
    // The newest `limit` rows of `areaCode` among the bands, into `rows` (whose memory is reused).
    // Throws StoreError when the read fails.
    void read(const std::string &areaCode, std::size_t limit, Rows &rows);

    // Whether the reads go band by band through the index (for tests and benchmarks).
    bool readsByBand() const { return m_byBand; }

private:
    void readMerged(std::size_t limit, Rows &rows);
    void readInKeyOrder(std::size_t limit, Rows &rows);

    Context &m_context;
    std::vector<std::string> m_ages; // distinct, in descending text order
    bool m_byBand = false;
    // By band: one statement per entry of m_ages; otherwise one statement for all of them.
    std::vector<sqlite3_stmt *> m_statements;
};

} // namespace tessaly::store
