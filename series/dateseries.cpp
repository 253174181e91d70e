// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "dateseries.h"

#include <deque>

namespace tessaly::series {

// Turns sorted records into one row per date with a rolling sum, and sums such rows into totals.
// The first function adds up records while the date stays the same and closes the row when it
// changes. The window counts rows, not days: a date without records makes no row, so seven rows
// can span more than a week.
std::vector<DateCaseValue> makeDateCaseValues(const std::vector<store::AreaAgeDateCases> &records,
                                              std::int64_t population)
{
    const double populationValue = static_cast<double>(population);
    std::vector<DateCaseValue> out;
    std::deque<DateCaseValue> window;
    const std::string *currentDate = nullptr;
    std::int64_t currentSum = 0;

    // With 10 cases on each of eight dates, the seventh row sums 60 + 10 = 70; the first row then
    // leaves the window, and the eighth row gives 70 again.
    const auto close = [&] {
        std::int64_t windowSum = 0;
        for (const auto &row : window)
            windowSum += row.cases;
        const std::int64_t lastWeekCases = windowSum + currentSum;
        // The sum above may cover six earlier rows; only then is the oldest dropped, so the
        // next row again sees six.
        if (window.size() > 5)
            window.pop_front();
        std::optional<double> rate;
        if (population > 0)
            rate = static_cast<double>(lastWeekCases) / populationValue * 100000.0;
        DateCaseValue row{currentSum, lastWeekCases, rate, *currentDate};
        window.push_back(row);
        out.push_back(std::move(row));
    };

    for (const auto &record : records) {
        if (!currentDate) {
            currentDate = &record.date;
            currentSum = record.cases;
        } else if (record.date == *currentDate) {
            currentSum += record.cases;
        } else {
            close();
            currentDate = &record.date;
            currentSum = record.cases;
        }
    }
    // No later date follows to close the last row. Without records there is no date, and the
    // result is empty.
    if (currentDate)
        close();
    return out;
}

CasesSince makeCasesSince(const std::vector<DateCaseValue> &values, std::int64_t population)
{
    CasesSince since;
    // Dates are yyyy-MM-dd, so their text order is their order in time.
    for (const auto &row : values) {
        // No date is tested here: every row given counts, however early. Only the second total has
        // a limit, so 2021-05-31 is left out of it and 2021-06-01 is in.
        since.casesMar2020 += row.cases;
        if (row.date >= kJune2021Date)
            since.casesJun2021 += row.cases;
    }
    if (population > 0) {
        const double divisor = static_cast<double>(population);
        since.proportionMar2020 = static_cast<double>(since.casesMar2020) / divisor;
        since.proportionJun2021 = static_cast<double>(since.casesJun2021) / divisor;
    }
    return since;
}

} // namespace tessaly::series
