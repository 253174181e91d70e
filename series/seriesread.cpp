// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "series/seriesread.h"

#include "store/context.h"

namespace tessaly::series {

// Supplies the two inputs of a series over some areas and age bands: the population, summed in
// memory from areas already loaded, and the case rows, read with one query on the caller's
// context.
std::optional<std::int64_t> selectedPopulation(const std::vector<stats::Area> &areas,
                                               const std::vector<std::string> &ages)
{
    std::int64_t total = 0;
    for (const auto &area : areas) {
        const auto population = area.population(ages);
        // One missing band voids the whole sum, because a partial total would be too small a
        // divisor and push the rates up.
        if (!population)
            return std::nullopt;
        total += *population;
    }
    return total;
}

std::vector<store::AreaAgeDateCases> fetchSeriesRecords(store::Context &context,
                                                        const std::vector<std::string> &areaCodes,
                                                        const std::vector<std::string> &ages)
{
    using store::AreaAgeDateCases;
    using Where = store::Predicate<AreaAgeDateCases>;
    store::Query<AreaAgeDateCases> query;
    query.where = Where::in(&AreaAgeDateCases::areaCode, areaCodes) && Where::in(&AreaAgeDateCases::age, ages);
    // The flag is true for ascending.
    query.order = {
        {&AreaAgeDateCases::date, true}, {&AreaAgeDateCases::areaCode, false}, {&AreaAgeDateCases::age, false}};
    return context.fetch(query);
}

} // namespace tessaly::series
