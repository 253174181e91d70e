// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "population.h"

#include "csv.h"
#include "errors.h"

namespace tessaly::importer {

std::optional<store::AreaAgeDemographics> parsePopulationLine(std::string_view line)
{
    const std::vector<std::string_view> fields = splitFields(line, ",", "\"");
    if (fields.size() != 5)
        throw DataUpdateError::unexpectedValueCount();
    int population = 0;
    // The number is checked before the filter: a bad number fails even a row that is skipped.
    if (!parseInt32(fields[4], population))
        throw DataUpdateError::unexpectedValueCount();
    if (fields[0] != "AGE_ONLY" || fields[2] != "ALL")
        return std::nullopt;
    return store::AreaAgeDemographics{std::string(fields[3]), std::string(fields[1]), population};
}

std::optional<store::AreaAgeDemographics> insertFromPopulationLine(std::string_view line, store::Context &context)
{
    auto record = parsePopulationLine(line);
    if (record)
        context.insert(*record);
    return record;
}

const std::string &populationFileURL()
{
    static const std::string url = ":/tessaly/import/ONS-population_2021-08-05.csv";
    return url;
}

} // namespace tessaly::importer
