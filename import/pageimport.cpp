// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pageimport.h"

#include "casesparser.h"
#include "errors.h"
#include "http.h"
#include "linereader.h"
#include "store/context.h"

#include <algorithm>
#include <limits>

namespace tessaly::importer {

static void writeBatch(const LineBatch &lines, const PageContext &page, PageState &state);

void LineBatch::append(std::string_view line)
{
    m_text.append(line);
    m_ends.push_back(m_text.size());
}

void LineBatch::clear()
{
    m_text.clear();
    m_ends.clear();
}

std::string_view LineBatch::operator[](std::size_t i) const
{
    const std::size_t begin = i == 0 ? 0 : m_ends[i - 1];
    return std::string_view(m_text).substr(begin, m_ends[i] - begin);
}

PageResult importPage(HttpClient &http, const std::string &url, const PageContext &page)
{
    // The whole page is one transaction, each batch's insert a savepoint in it. When the page fails
    // part way (a line that does not parse, a broken transfer), the failing batch has written
    // nothing; the batches before it are committed, as they would be had each been committed on
    // its own, and the error passes on.
    PageState state;
    const PageResult result = importCaseLines([&](const LineSink &sink) { http.getLines(url, sink); }, page, state,
                                              std::numeric_limits<std::size_t>::max());
    page.log("Data import complete. Count: " + std::to_string(result.count));
    return result;
}

static void writeAreaNames(const PageContext &page, PageState &state)
{
    if (state.areaNames.empty())
        return;
    store::Context &context = page.context;
    context.run([&] {
        auto next = state.areaNames.cbegin();
        const auto result = context.batchInsert<store::AreaCodeName>([&](store::AreaCodeName &record) {
            if (next == state.areaNames.cend())
                return false;
            record.areaCode = next->first;
            record.areaName = next->second;
            ++next;
            return true;
        });
        page.log("Batch insert result: " + result.description());
        context.save();
    });
    state.areaNames.clear();
}

// Ends the open transaction of a failed import, keeping what the batches before the failure wrote.
static void commitWhatWasWritten(store::Context &context)
{
    try {
        context.commitTransaction();
    } catch (...) {
        try {
            context.rollbackTransaction();
        } catch (...) {
            // The import's own error is the one to report.
        }
    }
}

PageResult importCaseLines(const LineSource &source, const PageContext &page, PageState &state,
                           std::size_t linesPerTransaction)
{
    store::Context &context = page.context;
    const bool oneTransaction = linesPerTransaction == std::numeric_limits<std::size_t>::max();
    LineBatch pending;
    std::size_t count = 0;
    bool headerExpected = true;
    context.beginTransaction();
    try {
        source([&](std::string_view line) {
            if (headerExpected) {
                if (line != casesHeader)
                    throw DataUpdateError::unexpectedColumnHeaders();
                headerExpected = false;
                return;
            }
            pending.append(line);
            ++count;
            const bool endOfTransaction = count % linesPerTransaction == 0;
            if (count % casesBatchSize == 0 || endOfTransaction) {
                insertBatch(pending, page, state);
                page.log(std::to_string(count));
                pending.clear();
            }
            if (endOfTransaction) {
                writeAreaNames(page, state);
                context.commitTransaction();
                page.resetViews();
                context.beginTransaction();
            }
        });
        insertBatch(pending, page, state);
        page.log("Cases insert complete: " + std::to_string(count) + " case numbers");
        writeAreaNames(page, state);
        context.commitTransaction();
    } catch (...) {
        // A page in one transaction has always left the names of its committed batches to the next
        // update of that page; an import committed block by block names what it keeps.
        if (!oneTransaction) {
            try {
                writeAreaNames(page, state);
            } catch (...) {
            }
        }
        commitWhatWasWritten(context);
        throw;
    }
    page.resetViews();
    return {count > 0, state.newestDate, count};
}

void insertBatch(const LineBatch &lines, const PageContext &page, PageState &state)
{
    // A batch is all-or-nothing without a savepoint of its own: its lines are all parsed before
    // anything is written, and its one write, the batch insert, is a savepoint of the page's
    // transaction by itself.
    writeBatch(lines, page, state);
}

std::string latestCaseDate(const std::function<QDate()> &today)
{
    const QDate date = today ? today() : QDate::currentDate();
    return date.addDays(1).toString(Qt::ISODate).toStdString();
}

static void writeBatch(const LineBatch &lines, const PageContext &page, PageState &state)
{
    if (!state.dates)
        state.dates.emplace(latestCaseDate(page.today));
    // The rows stay views into the lines, which outlive them.
    thread_local CaseRows rows;
    rows.clear();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        try {
            parseCasesLine(lines[i], rows, *state.dates);
        } catch (DataUpdateError &error) {
            // Line 1 of the page is its header.
            state.failedLine = state.linesInserted + i + 2;
            if (error.kind() == DataUpdateError::Kind::UnexpectedDate ||
                error.kind() == DataUpdateError::Kind::UnexpectedCount)
                error.setLine(state.linesInserted + i + 2);
            throw;
        }
    }
    state.linesInserted += lines.size();
    // Only rows with values count: they are the ones that reach the store.
    if (!state.newestDate) {
        for (const CaseRow &row : rows.rows) {
            if (row.valueCount > 0) {
                state.newestDate = std::string(row.date);
                break;
            }
        }
    }

    store::Context &context = page.context;
    context.run([&] {
        // Names and area codes in list order. Consecutive rows often share their area, so the map
        // is looked up and the code reported once per run of them.
        const CaseRow *previous = nullptr;
        for (const CaseRow &row : rows.rows) {
            if (row.valueCount == 0)
                continue;
            if (!previous || previous->areaCode != row.areaCode || previous->areaName != row.areaName)
                state.areaNames[std::string(row.areaCode)] = std::string(row.areaName);
            if (!previous || previous->areaCode != row.areaCode)
                page.areaCodeInserted(std::string(row.areaCode));
            if (row.date > std::string_view(state.latestDate))
                state.latestDate = row.date;
            if (state.earliestDate.empty() || row.date < std::string_view(state.earliestDate))
                state.earliestDate = row.date;
            previous = &row;
        }

        // The records go to the store in key order (area, newest date first): a page lists one date
        // of every area after the other, and key order lets each part of the table be written once.
        // Within a row, and between rows of one key, the list order stays, so the last value wins.
        std::vector<std::uint32_t> order(rows.rows.size());
        for (std::uint32_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
            const int byArea = rows.rows[a].areaCode.compare(rows.rows[b].areaCode);
            return byArea != 0 ? byArea < 0 : rows.rows[a].date > rows.rows[b].date;
        });
        std::size_t next = 0;
        std::uint32_t value = 0;
        const auto result = context.batchInsert<store::AreaAgeDateCasesRef>([&](store::AreaAgeDateCasesRef &record) {
            while (next < order.size() && value == rows.rows[order[next]].valueCount) {
                ++next;
                value = 0;
            }
            if (next == order.size())
                return false;
            const CaseRow &row = rows.rows[order[next]];
            const CaseValue &v = rows.values[row.firstValue + value++];
            record.age = rows.bands.label(v.band);
            record.areaCode = row.areaCode;
            record.date = row.date;
            record.cases = v.cases;
            return true;
        });
        page.log("Batch insert result: " + result.description());
        context.save();
    });
    if (page.batchWritten)
        page.batchWritten(state);
}

} // namespace tessaly::importer
