// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly::sampleservice {

struct WorldOptions {
    std::uint64_t seed = 1;
    std::string firstDate = "2020-03-01"; // yyyy-MM-dd
    std::string lastDate = "2021-08-04";  // yyyy-MM-dd, not before firstDate
    int areaCount = 315;                  // 1 to 315: a subset that still mixes the four code families
};

struct Area {
    std::string code;
    std::string name;
};

// One element of a row's cases column, as the service writes it.
struct CaseElement {
    std::string_view age;
    int cases = 0;
    int rollingSum = 0;
    double rollingRate = 0;
};

// A deterministic synthetic England: the lower-tier areas the service reports on, with their codes
// and names, a population per area, age band and gender, and daily new cases per area and age band
// that follow epidemic waves. Everything follows from the options; the same options give the same world.
class World {
public:
    explicit World(WorldOptions options = {});

    const WorldOptions &options() const { return m_options; }
    // In area code order.
    const std::vector<Area> &areas() const { return m_areas; }
    // Ascending, from firstDate to lastDate.
    const std::vector<std::string> &dates() const { return m_dates; }

    // The nineteen five-year bands "00_04" ... "90+".
    static const std::vector<std::string> &fiveYearBands();
    // The labels of a row's cases column in the service's order: the five-year bands, the
    // aggregates "00_59" and "60+" and "unassigned", sorted as text.
    static const std::vector<std::string> &caseLabels();

    // New cases of one area on one date for any label of caseLabels().
    int cases(std::size_t area, std::size_t date, std::string_view label) const;
    // Population of one area in one five-year band, or in "00_59" or "60+".
    int population(std::size_t area, std::string_view label) const;
    // The elements of one row's cases column, in caseLabels() order.
    std::vector<CaseElement> elements(std::size_t area, std::size_t date) const;

    // Rows of the service, newest date first and then by area code; `after` keeps only dates after
    // it (empty: all). Row i of that sequence, without line terminator.
    std::size_t rowCount(const std::string &after = {}) const;
    std::string row(std::size_t index, const std::string &after = {}) const;
    // The row of one area and date: "date,areaName,areaCode,\"[{...}, ...]\"".
    std::string row(std::size_t area, std::size_t date) const;

    // The population file: header "category,areaCode,gender,age,population", then per area the
    // AGE_ONLY rows of genders ALL, MALE and FEMALE and rows of other categories.
    std::string populationCsv() const;

    // Days since 1970-01-01 of a yyyy-MM-dd date, and back.
    static std::int64_t dayNumber(std::string_view date);
    static std::string dateText(std::int64_t dayNumber);

private:
    static std::size_t labelIndex(std::string_view label);
    int bandCases(std::size_t area, std::size_t date, std::size_t band) const;
    int bandPopulation(std::size_t area, std::size_t band) const; // not for "unassigned"
    std::size_t firstDateAfter(const std::string &after) const;

    WorldOptions m_options;
    std::vector<Area> m_areas;
    std::vector<std::string> m_dates;
    std::vector<std::string> m_csvNames; // the name as written in the CSV (quoted when it has a comma)
    // population[area * 19 + band], and the male share of it
    std::vector<int> m_population;
    std::vector<int> m_malePopulation;
    // cases[(area * dates + date) * 20 + band], band 19 being "unassigned"
    std::vector<int> m_cases;
};

} // namespace tessaly::sampleservice
