// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/weekhistory.h"

#include "stats/search.h"
#include "stats/weeklyrates.h"
#include "store/context.h"

#include <QDate>
#include <QString>

#include <algorithm>

namespace tessaly::stats {

namespace {

// Gathers stored rows into one array of daily case sums per area, all counted from a shared oldest
// day, and derives weekly figures from them by summing. Rows enter through add(), where dayIndex()
// may widen the shared range of days; weekEndings(), figures() and england() then only read. Dates
// are text at the interface and Julian day numbers inside, so a week is plain integer arithmetic.
// readWeekHistory() fills a history from one snapshot of the store and returns it complete or not
// at all.
std::optional<std::int64_t> dayOf(std::string_view date)
{
    const QDate parsed = QDate::fromString(QString::fromLatin1(date.data(), qsizetype(date.size())), Qt::ISODate);
    // Qt's ISO parser also takes a date followed by other text, such as a time; the length test
    // leaves only the bare date.
    if (!parsed.isValid() || date.size() != 10)
        return std::nullopt;
    return parsed.toJulianDay();
}

std::string dateOf(std::int64_t day)
{
    return QDate::fromJulianDay(day).toString(Qt::ISODate).toStdString();
}

} // namespace

WeekHistory::WeekHistory(std::vector<AreaInput> areas)
    : m_areas(std::move(areas)), m_cases(m_areas.size()), m_hasRow(m_areas.size())
{
    for (std::size_t i = 0; i < m_areas.size(); ++i)
        m_indexOfCode.emplace_back(m_areas[i].code, i);
    // add() searches this by binary search. Pairs with equal codes sort by index, so the first of
    // two areas with one code gets the rows.
    std::sort(m_indexOfCode.begin(), m_indexOfCode.end());
}

// Returns the day's offset from m_firstDay, widening the range to include it. With days 100 to 102
// held, day 98 shifts the arrays by 2, makes m_days 5 and returns 0.
std::size_t WeekHistory::dayIndex(std::int64_t day)
{
    if (m_days == 0) {
        m_firstDay = day;
        m_days = 1;
    } else if (day < m_firstDay) {
        // Grow towards the past: shift every area's days.
        const std::size_t extra = std::size_t(m_firstDay - day);
        // Arrays shorter than m_days stay aligned because the padding goes in front; empty ones
        // are left for add() to size.
        for (auto &cases : m_cases) {
            if (!cases.empty())
                cases.insert(cases.begin(), extra, 0);
        }
        for (auto &hasRow : m_hasRow) {
            if (!hasRow.empty())
                hasRow.insert(hasRow.begin(), extra, false);
        }
        m_firstDay = day;
        m_days += extra;
    } else if (std::size_t(day - m_firstDay) >= m_days) {
        // Only the count grows here. An area's arrays follow at its next row, so they may be
        // shorter than m_days.
        m_days = std::size_t(day - m_firstDay) + 1;
    }
    return std::size_t(day - m_firstDay);
}

void WeekHistory::add(std::string_view areaCode, std::string_view date, std::int32_t cases)
{
    const auto found = std::lower_bound(m_indexOfCode.begin(), m_indexOfCode.end(), areaCode,
                                        [](const auto &entry, std::string_view code) { return entry.first < code; });
    if (found == m_indexOfCode.end() || found->first != areaCode)
        return;
    const auto day = dayOf(date);
    if (!day)
        return;
    // Must come before the size test below: it can raise m_days and shift the arrays the index
    // refers to.
    const std::size_t index = dayIndex(*day);
    auto &areaCases = m_cases[found->second];
    auto &areaHasRow = m_hasRow[found->second];
    if (areaCases.size() < m_days) {
        areaCases.resize(m_days, 0);
        areaHasRow.resize(m_days, false);
    }
    // Adds rather than assigns, since a day has a row for each age band.
    areaCases[index] += cases;
    // Tells a stored zero from a day without rows.
    areaHasRow[index] = true;
}

std::optional<std::string> WeekHistory::newestDate() const
{
    if (m_days == 0)
        return std::nullopt;
    return dateOf(m_firstDay + std::int64_t(m_days) - 1);
}

std::vector<std::string> WeekHistory::weekEndings(const std::string &lastDate) const
{
    std::vector<std::string> endings;
    const auto last = dayOf(lastDate);
    if (!last || m_days == 0)
        return endings;
    // With the oldest day 100 and the last 120, the ends are 120, 113 and 106; 99 would need days
    // before the oldest.
    for (std::int64_t end = *last; end - 6 >= m_firstDay; end -= 7)
        endings.push_back(dateOf(end));
    std::reverse(endings.begin(), endings.end());
    return endings;
}

WeekHistory::Sums WeekHistory::sums(std::size_t area, std::int64_t lastDay) const
{
    Sums sums;
    const auto &cases = m_cases[area];
    const auto &hasRow = m_hasRow[area];
    for (std::int64_t day = lastDay - 13; day <= lastDay; ++day) {
        const std::int64_t offset = day - m_firstDay;
        // Days outside the area's own array count as zero; its size is tested, not m_days, because
        // it may be shorter.
        if (offset < 0 || offset >= std::int64_t(cases.size()))
            continue;
        // For lastDay 20, days 14 to 20 are this week and 7 to 13 the previous one.
        const bool thisWeek = day > lastDay - 7;
        (thisWeek ? sums.thisWeek : sums.previousWeek) += cases[std::size_t(offset)];
        if (thisWeek && hasRow[std::size_t(offset)])
            sums.hasRow = true;
    }
    return sums;
}

std::vector<WeekFigure> WeekHistory::figures(const std::string &weekEnding) const
{
    std::vector<WeekFigure> figures(m_areas.size());
    const auto last = dayOf(weekEnding);
    if (!last)
        return figures;
    for (std::size_t i = 0; i < m_areas.size(); ++i) {
        const Sums s = sums(i, *last);
        // The figure stays in the result with its values absent, so positions still match areas().
        if (!s.hasRow)
            continue;
        WeekFigure &figure = figures[i];
        figure.cases = s.thisWeek;
        figure.rate = caseRate(s.thisWeek, m_areas[i].population);
        figure.growth = weekGrowth({s.thisWeek, s.previousWeek});
    }
    return figures;
}

WeekFigure WeekHistory::england(const std::string &weekEnding) const
{
    WeekFigure england;
    const auto last = dayOf(weekEnding);
    if (!last)
        return england;
    std::int64_t thisWeek = 0;
    std::int64_t previousWeek = 0;
    std::int64_t population = 0;
    bool any = false;
    for (std::size_t i = 0; i < m_areas.size(); ++i) {
        const auto &areaPopulation = m_areas[i].population;
        // Such an area is left out of cases and population alike, or its cases would inflate the
        // rate.
        if (!areaPopulation || *areaPopulation <= 0)
            continue;
        const Sums s = sums(i, *last);
        if (!s.hasRow)
            continue;
        any = true;
        thisWeek += s.thisWeek;
        previousWeek += s.previousWeek;
        population += *areaPopulation;
    }
    if (!any)
        return england;
    england.cases = thisWeek;
    // A rate of the totals, not a mean of rates: 100 cases in 100,000 people and 50 in 300,000
    // give 37.5.
    england.rate = caseRate(thisWeek, population);
    england.growth = weekGrowth({thisWeek, previousWeek});
    return england;
}

std::optional<WeekHistory> readWeekHistory(store::Context &context, const std::vector<std::string> &ages,
                                           std::stop_token stop)
{
    // One committed state for the names and the rows.
    store::Context::ReadTransaction snapshot(context);
    std::vector<Area> areas = fetchAreas(context, {});
    std::sort(areas.begin(), areas.end(), [](const Area &a, const Area &b) { return a.id < b.id; });
    std::vector<WeekHistory::AreaInput> inputs;
    inputs.reserve(areas.size());
    for (const Area &area : areas)
        inputs.push_back({area.id, area.population(ages), area.name});
    WeekHistory history(std::move(inputs));
    // Without bands the history has its areas but no days, so newestDate() is absent.
    if (ages.empty())
        return history;

    store::Query<store::AreaAgeDateCases> query;
    query.where = store::Predicate<store::AreaAgeDateCases>::in(&store::AreaAgeDateCases::age, ages);
    std::size_t read = 0;
    const bool whole = context.forEach(query, [&](const store::AreaAgeDateCases &row) {
        history.add(row.areaCode, row.date, row.cases);
        return ++read % 4096 != 0 || !stop.stop_requested();
    });
    // The token is looked at only on every 4096th row, so a request since the last look is caught
    // here.
    if (!whole || stop.stop_requested())
        return std::nullopt;
    return history;
}

} // namespace tessaly::stats
