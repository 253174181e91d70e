// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "store/context.h"
#include "store/records.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly::importer {

inline constexpr std::string_view populationHeader = "category,areaCode,gender,age,population";

// The record one population row describes: nothing for a row of another category than "AGE_ONLY"
// or another gender than "ALL". Throws DataUpdateError::unexpectedValueCount for a row without
// exactly five fields or whose population is not a 32-bit integer (checked before the filter).
std::optional<store::AreaAgeDemographics> parsePopulationLine(std::string_view line);

// parsePopulationLine, inserting the record into `context` (pending until it is saved).
std::optional<store::AreaAgeDemographics> insertFromPopulationLine(std::string_view line, store::Context &context);

// Reads a whole population file from `source` and checks every line: the header first, then five
// fields, a population from 0 to 2147483647, and for the stored rows (category "AGE_ONLY", gender
// "ALL") one of the nineteen five-year age bands; at least one row is stored. Returns the records
// to store. Throws FileImportError naming `path` (and the line for a bad line), or what `source`
// throws.
std::vector<store::AreaAgeDemographics>
readPopulationRecords(const std::function<void(const std::function<void(std::string_view)> &sink)> &source,
                      const std::filesystem::path &path);

// Location of the bundled population file "ONS-population_2021-08-05.csv" (a Qt resource path),
// looked up once.
const std::string &populationFileURL();

} // namespace tessaly::importer
