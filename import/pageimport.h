// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "import/casesparser.h"

#include <QDate>

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly::store {
class Context;
}

namespace tessaly::importer {

class HttpClient;

// Hands every line of some text (a downloaded page, a file) to the sink, in order.
using LineSource = std::function<void(const std::function<void(std::string_view line)> &sink)>;

inline constexpr std::string_view casesHeader = "date,areaName,areaCode,cases";
// Data lines parsed and inserted per batch.
inline constexpr std::size_t casesBatchSize = 1024;
// Data lines of a saved file stored per transaction: as many as the service puts on one page.
inline constexpr std::size_t fileTransactionLines = 6000;

// Pending data lines of one batch, kept in one buffer.
class LineBatch {
public:
    void append(std::string_view line);
    void clear();
    std::size_t size() const { return m_ends.size(); }
    bool empty() const { return m_ends.empty(); }
    std::string_view operator[](std::size_t i) const;

private:
    std::string m_text;
    std::vector<std::size_t> m_ends;
};

struct PageState;

// What the import of one page writes through and reports to.
struct PageContext {
    // The store context every record of the page goes through.
    store::Context &context;
    // One log line.
    std::function<void(const std::string &line)> log;
    // An area code whose records were handed to the store (called again for a code seen before).
    std::function<void(const std::string &areaCode)> areaCodeInserted;
    // Makes every screen read the stored rows again; called once per page.
    std::function<void()> resetViews;
    // Today's date; a row may be dated tomorrow at the latest. Null: the system clock's local date.
    std::function<QDate()> today = {};
    // Called after each batch is written, with the page's state (may be null).
    std::function<void(const PageState &state)> batchWritten = {};
};

// The latest date a case row may carry: the day after `today` (null: the system clock's local
// date), as yyyy-MM-dd.
std::string latestCaseDate(const std::function<QDate()> &today);

// What importPage() found: whether the page had data lines, and the date of its first record.
struct PageResult {
    bool hadDataLines = false;
    std::optional<std::string> newestDate;
    std::size_t count = 0; // data lines
};

// What insertBatch() reads and updates while a page is imported.
struct PageState {
    std::optional<std::string> newestDate;
    std::map<std::string, std::string> areaNames; // area code -> area name
    std::size_t linesInserted = 0;                // data lines of the batches before the next one
    // The latest and the earliest date of the rows with values so far (rows need not be newest
    // first).
    std::string latestDate;
    std::string earliestDate;
    // The line (the header being line 1) whose row could not be read, once a batch has failed.
    std::size_t failedLine = 0;
    // The dates the page's rows may carry, fixed by its first batch from PageContext::today.
    std::optional<CaseDates> dates;
};

// Downloads the page at `url` with `http` and stores its rows and area names through
// `page.context` in one transaction, each batch of casesBatchSize lines in a savepoint of it;
// commits, then resets the views. On an error the batches before the failing one are committed. Throws
// DataUpdateError, TransportError (HttpStatusError for a non-2xx answer) or store::StoreError.
PageResult importPage(HttpClient &http, const std::string &url, const PageContext &page);

// Reads the header line and the case rows that `source` delivers and stores them through
// `page.context`: one transaction per `linesPerTransaction` data lines (the last one holding the
// rest), each batch of casesBatchSize lines in a savepoint of it, the area names written before each
// commit and the views reset after it. On an error the batches before the failing one are
// committed and the error passes on; `state` then says how far it got (failedLine for a bad row).
// Throws DataUpdateError, store::StoreError, or what `source` throws.
PageResult importCaseLines(const LineSource &source, const PageContext &page, PageState &state,
                           std::size_t linesPerTransaction);

// Parses `lines` and batch-inserts their values through `page.context`, updating `state`. A batch
// with a line that does not parse, or whose insert fails, writes nothing; the DataUpdateError of a
// bad value names its line of the page, the header being line 1.
void insertBatch(const LineBatch &lines, const PageContext &page, PageState &state);

} // namespace tessaly::importer
