// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "store/records.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessaly::series {

// One row of the series: the total of one date and its rolling sum over up to seven rows. Both
// are 64-bit sums of the 32-bit counts, which no number of areas, bands or rows can overflow.
struct DateCaseValue {
    std::int64_t cases = 0;
    std::int64_t lastWeekCases = 0;
    // Per 100,000 of the selected population; absent when there is no positive population.
    std::optional<double> lastWeekCaseRate;
    std::string date;

    // Rows are identified by their date: a series has at most one row per date.
    const std::string &id() const { return date; }
    friend bool operator==(const DateCaseValue &, const DateCaseValue &) = default;
};

// 64-bit sums, as the rows' totals.
struct CasesSince {
    std::int64_t casesMar2020 = 0;
    std::int64_t casesJun2021 = 0;
    // Shares of the selected population; absent when there is no positive population.
    std::optional<double> proportionMar2020;
    std::optional<double> proportionJun2021;

    friend bool operator==(const CasesSince &, const CasesSince &) = default;
};

// The published series, dates ascending.
struct DateSeries {
    std::vector<DateCaseValue> cases;

    friend bool operator==(const DateSeries &, const DateSeries &) = default;
};

// The first date that counts towards the June 2021 figure.
inline constexpr const char *kJune2021Date = "2021-06-01";

// Builds one row per date from records sorted by date (all records of a date adjacent), each with
// its total, the sum of that total and up to six preceding rows, and that sum per 100,000 of
// `population`. The sum is divided by the population before it is multiplied by 100,000: the export
// writes the rate with all its digits, and this order fixes its last digit (28 of 50,000 gives
// 55.99999999999999). A population that is not positive gives no rates.
std::vector<DateCaseValue> makeDateCaseValues(const std::vector<store::AreaAgeDateCases> &records,
                                              std::int64_t population);

// Totals over all rows and over the rows dated 2021-06-01 or later, and their shares of
// `population`; a population that is not positive gives no shares.
CasesSince makeCasesSince(const std::vector<DateCaseValue> &values, std::int64_t population);

} // namespace tessaly::series
