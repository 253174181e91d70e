// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly::store {
class Context;
}

namespace tessaly::stats {

// The figures of one area, or of England, for the seven calendar days ending on a date.
struct WeekFigure {
    // Cases of the enabled bands in the seven days; absent when the area has no row in them.
    std::optional<std::int64_t> cases;
    // `cases` per 100,000 of the enabled bands' population; absent without cases or without a
    // positive population for every enabled band.
    std::optional<double> rate;
    // Against the seven days before, by the list's rule (weekGrowth()): +infinity from a week
    // without cases. Absent when `cases` is.
    std::optional<double> growth;

    friend bool operator==(const WeekFigure &, const WeekFigure &) = default;
};

// Every area's daily case sums over the whole history for one choice of age bands, from which the
// figures of any week come without reading the store again: moving through the weeks costs a
// few thousand additions, not a query.
class WeekHistory {
public:
    struct AreaInput {
        std::string code;
        // Of the enabled bands; absent when a band has none.
        std::optional<std::int64_t> population;
        std::string name;
    };

    // `areas` in the order figures() reports them.
    explicit WeekHistory(std::vector<AreaInput> areas = {});

    // Adds one stored row of an enabled band: `date` is yyyy-MM-dd. Rows of an area not given to
    // the constructor, or with a date that is not one, are ignored.
    void add(std::string_view areaCode, std::string_view date, std::int32_t cases);

    const std::vector<AreaInput> &areas() const { return m_areas; }
    // The newest date of any row, yyyy-MM-dd; absent before the first row.
    std::optional<std::string> newestDate() const;
    // The ends of every whole week of the history: `lastDate` and every seventh day before it,
    // as long as the week's first day is not before the oldest row. Oldest first.
    std::vector<std::string> weekEndings(const std::string &lastDate) const;

    // One figure per area, in the constructor's order, for the week ending on `weekEnding`.
    std::vector<WeekFigure> figures(const std::string &weekEnding) const;
    // England for that week: the cases of the areas that have a rate, per 100,000 of their summed
    // population; its growth from the same areas' two weeks.
    WeekFigure england(const std::string &weekEnding) const;

private:
    struct Sums {
        std::int64_t thisWeek = 0;
        std::int64_t previousWeek = 0;
        bool hasRow = false;
    };
    Sums sums(std::size_t area, std::int64_t lastDay) const;
    std::size_t dayIndex(std::int64_t day);

    std::vector<AreaInput> m_areas;
    std::vector<std::pair<std::string, std::size_t>> m_indexOfCode; // sorted by code
    std::int64_t m_firstDay = 0;
    // Per area, per day from m_firstDay: the case sum, and whether any row was stored that day.
    std::vector<std::vector<std::int64_t>> m_cases;
    std::vector<std::vector<bool>> m_hasRow;
    std::size_t m_days = 0;
};

// The history of every stored area (in code order) for `ages`, read in one pass over their rows.
// Returns nothing when `stop` is requested before it is done. Throws store::StoreError when a
// fetch fails.
std::optional<WeekHistory> readWeekHistory(store::Context &context, const std::vector<std::string> &ages,
                                           std::stop_token stop = {});

} // namespace tessaly::stats
