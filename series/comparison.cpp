// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "series/comparison.h"

#include "series/seriesread.h"
#include "stats/search.h"
#include "store/context.h"

#include <algorithm>

namespace tessaly::series {

// Compares up to kMaxComparedAreas areas by figures computed for each one alone. readComparison()
// checks the codes first, then looks up every area, and only then has compareArea() build the
// series, the cases-since figures and the rates one area at a time. Failed checks and unknown
// codes come back as values, while an empty result means the read was stopped.
std::optional<ComparisonError> checkComparedCodes(const std::vector<std::string> &areaCodes)
{
    using Kind = ComparisonError::Kind;
    if (areaCodes.empty())
        return ComparisonError{Kind::NoAreas, {}};
    // Each code is sought among those before it: for A, B, A the third finds the first, and A is
    // reported. This runs before the count check, so six codes with a repeat give RepeatedArea,
    // not TooManyAreas.
    for (auto it = areaCodes.begin(); it != areaCodes.end(); ++it)
        if (std::find(areaCodes.begin(), it, *it) != it)
            return ComparisonError{Kind::RepeatedArea, *it};
    if (areaCodes.size() > kMaxComparedAreas)
        return ComparisonError{Kind::TooManyAreas, {}};
    return std::nullopt;
}

ComparedArea compareArea(store::Context &context, stats::Area area, const std::vector<std::string> &ages)
{
    ComparedArea compared;
    // Cleared first so that the early return without bands cannot carry figures that came in with
    // the area.
    area.lastWeekCaseRate.reset();
    area.lastWeekCaseGrowth.reset();
    if (ages.empty()) {
        // As on the details screen and in the list: no bands, no series and no figures.
        compared.area = std::move(area);
        return compared;
    }
    // Exactly as the details screen builds the series of one selected area.
    const std::int64_t population = selectedPopulation({area}, ages).value_or(0);
    // A missing population has become 0 here, which yields a series without rates. The id is read
    // before the area is moved away below.
    compared.series = makeDateCaseValues(fetchSeriesRecords(context, {area.id}, ages), population);
    compared.casesSince = makeCasesSince(compared.series, population);
    // And the list's rate and growth, from the newest two weeks of rows.
    auto rated = stats::computeRates(context, {std::move(area)}, ages);
    compared.area = std::move(rated->areas.front());
    return compared;
}

std::optional<std::variant<Comparison, ComparisonError>> readComparison(store::Context &context,
                                                                        const std::vector<std::string> &areaCodes,
                                                                        const std::vector<std::string> &ages,
                                                                        std::stop_token stop)
{
    if (auto error = checkComparedCodes(areaCodes))
        return *error;
    // Held across both loops, so the areas and their rows come from the same state even if an
    // import commits in between.
    store::Context::ReadTransaction snapshot(context);
    std::vector<stats::Area> areas;
    for (const auto &code : areaCodes) {
        if (stop.stop_requested())
            return std::nullopt;
        // All codes are resolved before any series is built, so an unknown last code costs no
        // series work.
        auto area = stats::fetchArea(context, code);
        if (!area)
            return ComparisonError{ComparisonError::Kind::UnknownArea, code};
        areas.push_back(std::move(*area));
    }
    Comparison comparison;
    comparison.ages = ages;
    for (auto &area : areas) {
        // A stop is noticed between areas only; an area already begun is finished first.
        if (stop.stop_requested())
            return std::nullopt;
        comparison.areas.push_back(compareArea(context, std::move(area), ages));
    }
    return comparison;
}

} // namespace tessaly::series
