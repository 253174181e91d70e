// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "population.h"

#include "ages/ageoptions.h"
#include "csv.h"
#include "errors.h"

namespace tessaly::importer {

// Population rows become store records in two ways: one row at a time here, or a whole file with
// stricter checks in readPopulationRecords. Both keep just the AGE_ONLY rows for gender ALL. A row
// outside that filter gives nullopt while a malformed one throws, so a caller can tell skipped
// from broken.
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
    // The age (fourth column) goes first and the area code (second column) after it, the reverse
    // of the row. Both are strings, so a swap would still compile.
    return store::AreaAgeDemographics{std::string(fields[3]), std::string(fields[1]), population};
}

std::optional<store::AreaAgeDemographics> insertFromPopulationLine(std::string_view line, store::Context &context)
{
    auto record = parsePopulationLine(line);
    if (record)
        context.insert(*record);
    return record;
}

// Nothing is stored here: records gather in memory and are returned once the source has run to its
// end, so a bad line late in the file leaves no partial result.
std::vector<store::AreaAgeDemographics>
readPopulationRecords(const std::function<void(const std::function<void(std::string_view)> &sink)> &source,
                      const std::filesystem::path &path)
{
    std::vector<store::AreaAgeDemographics> records;
    // Counts delivered lines, the header being 1. badLine captures it by reference and so reports
    // the row being read.
    std::size_t line = 0;
    const auto badLine = [&](const std::string &reason) {
        throw FileImportError(FileImportError::Problem::BadLine, path, reason, line);
    };
    source([&](std::string_view text) {
        ++line;
        if (line == 1) {
            if (text != populationHeader)
                throw FileImportError(FileImportError::Problem::NotCaseData, path,
                                      "this is not a population file: its first line is not \"" +
                                          std::string(populationHeader) + "\"");
            return;
        }
        const std::vector<std::string_view> fields = splitFields(text, ",", "\"");
        // badLine throws, so the indexing below runs with exactly five fields.
        if (fields.size() != 5)
            badLine("the row has " + std::to_string(fields.size()) + " fields, not 5");
        int population = 0;
        if (!parseInt32(fields[4], population) || population < 0)
            badLine("the population \"" + std::string(fields[4].substr(0, 40)) +
                    "\" is not a whole number from 0 to 2147483647");
        if (fields[0] != "AGE_ONLY" || fields[2] != "ALL")
            return;
        if (!ages::isAgeBand(fields[3]))
            badLine("the age \"" + std::string(fields[3].substr(0, 40)) +
                    "\" is not one of the five-year bands 00_04 to 90+");
        if (fields[1].empty())
            badLine("the row has no area code");
        records.push_back(store::AreaAgeDemographics{std::string(fields[3]), std::string(fields[1]), population});
    });
    // The header check sits inside the sink, so a source that delivers no line never reaches it.
    if (line == 0)
        throw FileImportError(FileImportError::Problem::NotCaseData, path,
                              "this is not a population file: it is empty");
    if (records.empty())
        throw FileImportError(FileImportError::Problem::NotCaseData, path,
                              "the file has no row of category AGE_ONLY and gender ALL, so it holds no area");
    return records;
}

const std::string &populationFileURL()
{
    static const std::string url = ":/tessaly/import/ONS-population_2021-08-05.csv";
    return url;
}

} // namespace tessaly::importer
