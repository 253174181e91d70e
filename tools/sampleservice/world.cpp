// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "world.h"
#include "worldareas.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace tessaly::sampleservice {

namespace {

// Generates a synthetic set of areas, populations and daily case counts, and writes them out as
// CSV text. The constructor does the random work: it picks and sorts the areas, lists the dates,
// then fills flat integer tables from random streams keyed by seed, area code and day. The public
// readers are const and work from those tables, turning an age label into a column number with
// labelIndex() and summing the two aggregate labels when asked. Area and date indices mean the
// same position in each table, so areas must be in their final order before anything is derived
// from them.
constexpr std::size_t kBands = 19;
constexpr std::size_t kUnassigned = 19; // index of "unassigned" in the per-area-date case table
// Nineteen bands plus "unassigned". "00_59" and "60+" have no column; they are summed from the
// bands when read, so they cannot disagree with them.
constexpr std::size_t kCaseColumns = 20;

// Share of the population in each five-year band, in per cent.
constexpr std::array<double, kBands> kAgeShare = {5.6, 6.1, 6.0, 5.6, 6.2, 6.8, 6.8, 6.6, 6.2, 6.6,
                                                  7.0, 6.6, 5.8, 5.0, 5.1, 3.6, 2.6, 1.6, 0.9};
// How much more often each band tests positive than the average person.
constexpr std::array<double, kBands> kAgeFactor = {0.45, 0.7,  1.1, 1.4,  1.5,  1.3, 1.2, 1.15, 1.1, 1.0,
                                                   0.95, 0.85, 0.7, 0.55, 0.45, 0.5, 0.7, 0.9,  1.1};
// Male share by band; older bands hold more women.
constexpr std::array<double, kBands> kMaleShare = {0.512, 0.512, 0.513, 0.515, 0.51, 0.5,   0.497, 0.495, 0.494, 0.492,
                                                   0.49,  0.488, 0.486, 0.48,  0.47, 0.455, 0.43,  0.39,  0.3};

// One bell curve over time. The width acts as a standard deviation: one width away from the centre
// a wave still has about 61% of its height.
struct Wave {
    double centre;   // days after 2020-03-01
    double width;    // days
    double height;   // cases per 100,000 people per day at the peak
    double youngMul; // extra factor for 10 to 29 year olds
    double oldMul;   // extra factor for 65 and over
};

// Waves of detected infections: spring 2020 (little testing), autumn 2020, winter 2020/21, summer
// 2021, autumn 2021 and winter 2021/22.
constexpr std::array<Wave, 6> kWaves = {{
    {42, 15, 7, 0.6, 2.6},
    {248, 24, 32, 1.5, 0.9},
    {310, 16, 75, 1.0, 1.0},
    {503, 13, 62, 1.9, 0.35},
    {600, 35, 48, 1.6, 0.45},
    {665, 13, 210, 1.4, 0.5},
}};

// Scrambles 64 bits so that neighbouring inputs, such as consecutive days, give unrelated outputs.
// The arithmetic is unsigned and wraps by definition, so results are the same on each platform.
std::uint64_t splitmix(std::uint64_t x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Turns an area code into a number for seeding. Unlike std::hash, whose values may differ between
// standard libraries, this gives the same key everywhere. Reading bytes as unsigned char avoids
// sign extension for bytes above 127.
std::uint64_t fnv1a(std::string_view text)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char c : text)
        hash = (hash ^ c) * 0x100000001b3ull;
    return hash;
}

// A deterministic random stream keyed by the world's seed and the thing being drawn.
class Random {
public:
    // Each part of the key is mixed before the next one is folded in, so swapping or shifting
    // values between parts gives a different stream. The world uses b = 1 for an area's fixed
    // traits and b = 2, with the day as c, for its daily counts.
    Random(std::uint64_t seed, std::uint64_t a, std::uint64_t b = 0, std::uint64_t c = 0)
        : m_state(splitmix(splitmix(splitmix(seed ^ 0x5EED) ^ a) ^ (b * 0x100000001B3ull)) ^ (c + 0x1234567))
    {
    }
    std::uint64_t next() { return m_state = splitmix(m_state); }
    // Uniform in (0, 1).
    double uniform() { return (double(next() >> 11) + 0.5) / 9007199254740992.0; }
    // Box-Muller transform, mean 0 and deviation 1. The half added in uniform() keeps u1 above
    // zero, so the logarithm is finite. Drawing u1 and u2 in separate statements fixes their
    // order, which a single expression would leave to the compiler.
    double normal()
    {
        const double u1 = uniform();
        const double u2 = uniform();
        return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
    }
    int poisson(double mean)
    {
        if (mean <= 0)
            return 0;
        // For small means, multiply uniform draws until the product falls to exp(-mean) or below,
        // and count the steps. With mean 1 the limit is 0.368; draws 0.8, 0.6 and 0.5 give
        // products 0.8, 0.48 and 0.24, so the result is 2.
        if (mean < 30) {
            const double limit = std::exp(-mean);
            int k = 0;
            double product = uniform();
            while (product > limit) {
                ++k;
                product *= uniform();
            }
            return k;
        }
        // For larger means the loop would need about one draw per case, so a rounded normal with
        // the same mean and variance stands in. It can dip below zero in its far tail, hence the
        // clamp.
        return std::max(0, int(std::lround(mean + std::sqrt(mean) * normal())));
    }

private:
    std::uint64_t m_state;
};

// The order in which a world of fewer than all areas takes the areas of one code family: first
// those whose names or codes carry the quirks of the service's data (a comma, which the CSV quotes;
// an apostrophe or a full stop; two districts reported as one area), then the others, each group in
// code order. Small worlds thus still meet these quirks.
bool hasQuirk(const AreaName &area)
{
    return area.name.find_first_of(",'.") != std::string_view::npos || area.code == "E06000052" ||
           area.code == "E09000012";
}

// Passes over the area table twice, quirky areas first, and sorts them into one list per prefix.
// An area whose code matches no prefix would be left out, and the constructor counts on these
// lists holding at least areaCount areas together.
std::vector<std::vector<AreaName>> areasByFamily()
{
    static constexpr std::string_view prefixes[] = {"E06", "E07", "E08", "E09"};
    std::vector<std::vector<AreaName>> families(std::size(prefixes));
    for (bool quirk : {true, false})
        for (const AreaName &area : kEnglandAreas)
            if (hasQuirk(area) == quirk)
                for (std::size_t f = 0; f < families.size(); ++f)
                    if (area.code.starts_with(prefixes[f]))
                        families[f].push_back(area);
    return families;
}

std::string csvName(const std::string &name)
{
    return name.find(',') != std::string::npos ? "\"" + name + "\"" : name;
}

// Daily cases per 100,000 people of one band: a floor of 0.4 plus the six waves, scaled by the
// band's factor. A positive areaShift delays the waves. At t = 310, band 8, no shift and area
// factors of 1, the winter wave gives 75 and the autumn one about 1.1, so the rate is about 76.5 *
// 1.1 = 84.
double waveRate(double t, std::size_t band, double areaShift, double areaHeight, const std::array<double, 6> &areaWave)
{
    double rate = 0.4;
    for (std::size_t w = 0; w < kWaves.size(); ++w) {
        const Wave &wave = kWaves[w];
        const double x = (t - wave.centre - areaShift) / wave.width;
        double ageMul = 1.0;
        // Bands 2 to 5 are "10_14" to "25_29"; band 13 is "65_69". Bands in neither range keep the
        // factor 1.
        if (band >= 2 && band <= 5)
            ageMul = wave.youngMul;
        else if (band >= 13)
            ageMul = wave.oldMul;
        rate += wave.height * areaHeight * areaWave[w] * ageMul * std::exp(-0.5 * x * x);
    }
    return rate * kAgeFactor[band];
}

// The double remainder keeps the result in 0 to 6 for days before 1970 too, where % alone gives
// negative values. Remainder 0 is Thursday, so day 18322 (2020-03-01) has remainder 3, a Sunday,
// and gets 0.72.
double weekdayFactor(std::int64_t dayNumber)
{
    // 1970-01-01 was a Thursday.
    switch ((dayNumber % 7 + 7) % 7) {
    case 2:
        return 0.78; // Saturday
    case 3:
        return 0.72; // Sunday
    case 4:
        return 1.12; // Monday
    default:
        return 1.0;
    }
}

} // namespace

// --- dates ----------------------------------------------------------------------------------

std::int64_t World::dayNumber(std::string_view date)
{
    int y = 0, m = 0, d = 0;
    // The length test is needed beside sscanf, whose widths are only upper limits: "2020-3-1"
    // would otherwise parse.
    if (date.size() != 10 || std::sscanf(std::string(date).c_str(), "%4d-%2d-%2d", &y, &m, &d) != 3)
        throw std::invalid_argument("Not a yyyy-MM-dd date: " + std::string(date));
    // Count years from March, so that January and February belong to the year before and a leap
    // day falls at the year's end, where it shifts no other month.
    y -= m <= 2;
    // An era is 400 years, or 146097 days. Subtracting 399 first makes the division round down for
    // negative years, which keeps yoe in 0 to 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    // Day of the March-based year, from 0. The 153/5 term gives month starts of 0, 31, 61, 92 and
    // so on without a table.
    const unsigned doy = unsigned((153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1);
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the distance from 0000-03-01 to 1970-01-01. For 2020-03-01: era 5, yoe 20, doy 0,
    // doe 7305, so 730485 + 7305 - 719468 = 18322.
    return era * 146097 + std::int64_t(doe) - 719468;
}

// The inverse of dayNumber(), using the same March-based years. Day 18322 becomes 737790, which is
// era 5 and doe 7305, then yoe 20, doy 0, and so 2020-03-01.
std::string World::dateText(std::int64_t z)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    // Takes out the leap days passed so far before dividing by 365; without these terms the last
    // days of an era's years would land in the wrong year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = std::int64_t(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    char buffer[40];
    // January and February go back to the following calendar year. The zero padding matters beyond
    // looks, as firstDateAfter() compares dates as text.
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u", int(y + (m <= 2)), m, d);
    return buffer;
}

// --- the world ------------------------------------------------------------------------------

const std::vector<std::string> &World::fiveYearBands()
{
    // A label's position is its band number, so this order must match the share and factor tables
    // above and the column order of the case table.
    static const std::vector<std::string> bands = {"00_04", "05_09", "10_14", "15_19", "20_24", "25_29", "30_34",
                                                   "35_39", "40_44", "45_49", "50_54", "55_59", "60_64", "65_69",
                                                   "70_74", "75_79", "80_84", "85_89", "90+"};
    return bands;
}

const std::vector<std::string> &World::caseLabels()
{
    static const std::vector<std::string> labels = [] {
        std::vector<std::string> all = fiveYearBands();
        all.push_back("00_59");
        all.push_back("60+");
        all.push_back("unassigned");
        // Text order is not band order: "00_59" lands between "00_04" and "05_09", and "60+"
        // before "60_64" because '+' sorts before '_'. Readers therefore map each label back
        // through labelIndex().
        std::sort(all.begin(), all.end());
        return all;
    }();
    return labels;
}

World::World(WorldOptions options) : m_options(std::move(options))
{
    if (m_options.areaCount < 1 || m_options.areaCount > int(kEnglandAreaCount))
        throw std::invalid_argument("The area count must lie between 1 and 315");
    const std::int64_t first = dayNumber(m_options.firstDate);
    const std::int64_t last = dayNumber(m_options.lastDate);
    if (last < first)
        throw std::invalid_argument("The last date lies before the first date");

    // A subset that takes from each code family in turn.
    const std::vector<std::vector<AreaName>> families = areasByFamily();
    std::vector<std::size_t> taken(families.size(), 0);
    // Takes one area from each family per round and skips a family that has run out. With
    // areaCount 6, the families E06 and E07 give two areas each, E08 and E09 one each.
    while (m_areas.size() < std::size_t(m_options.areaCount)) {
        for (std::size_t f = 0; f < families.size() && m_areas.size() < std::size_t(m_options.areaCount); ++f) {
            if (taken[f] < families[f].size()) {
                const AreaName &area = families[f][taken[f]++];
                m_areas.push_back({std::string(area.code), std::string(area.name)});
            }
        }
    }
    // Must come before the names and numbers are made, since those tables are addressed by
    // position in m_areas.
    std::sort(m_areas.begin(), m_areas.end(), [](const Area &a, const Area &b) { return a.code < b.code; });
    for (const Area &area : m_areas)
        m_csvNames.push_back(csvName(area.name));

    for (std::int64_t day = first; day <= last; ++day)
        m_dates.push_back(dateText(day));

    const std::size_t areaCount = m_areas.size();
    const std::size_t dateCount = m_dates.size();
    const std::int64_t epidemicStart = dayNumber("2020-03-01");
    m_population.resize(areaCount * kBands);
    m_malePopulation.resize(areaCount * kBands);
    // With the default options this is 315 areas * 522 dates * 20 columns, about 3.3 million
    // integers.
    m_cases.resize(areaCount * dateCount * kCaseColumns);

    for (std::size_t a = 0; a < areaCount; ++a) {
        // Keyed by the area code so that an area has the same people in every subset.
        const std::uint64_t key = fnv1a(m_areas[a].code);
        // The draws below come from one stream in a fixed order. Adding, removing or moving one
        // changes the values drawn after it for the area, and with them its cases.
        Random random(m_options.seed, key, 1);
        const std::string &c = m_areas[a].code;
        // The starting range holds for E07 codes, which have no branch of their own.
        double low = 60e3, high = 180e3;
        if (c.starts_with("E06"))
            low = 90e3, high = 560e3;
        else if (c.starts_with("E08"))
            low = 150e3, high = 1.14e6;
        else if (c.starts_with("E09"))
            low = 150e3, high = 390e3; // the City of London's few residents count with Hackney's
        // Uniform on a logarithmic scale, so small areas are more common than large ones. A draw
        // of 0.5 gives the geometric mean, about 103,900 for the range 60,000 to 180,000.
        const double total = std::exp(std::log(low) + random.uniform() * (std::log(high) - std::log(low)));
        for (std::size_t b = 0; b < kBands; ++b) {
            const double jitter = 0.85 + 0.3 * random.uniform();
            // At least one person per band, so a rate never divides by zero. Because of the jitter
            // and rounding the bands need not add up to `total`; the population file reports their
            // actual sum.
            const int all = std::max(1, int(std::lround(total * kAgeShare[b] / 100.0 * jitter)));
            m_population[a * kBands + b] = all;
            m_malePopulation[a * kBands + b] =
                int(std::lround(all * (kMaleShare[b] + 0.02 * (random.uniform() - 0.5))));
        }

        // Each area rides the national waves a little earlier or later, higher or lower.
        const double areaShift = 12.0 * random.normal();
        // The exponential of a normal draw is always positive and has median 1, so it scales a
        // wave without ever turning it negative.
        const double areaHeight = std::exp(0.3 * random.normal());
        std::array<double, 6> areaWave{};
        for (double &w : areaWave)
            w = std::exp(0.25 * random.normal());

        for (std::size_t d = 0; d < dateCount; ++d) {
            const std::int64_t day = first + std::int64_t(d);
            const double t = double(day - epidemicStart);
            // Keyed by the absolute day, not by d, so an area has the same cases on a date
            // whatever first or last date the world is given.
            Random daily(m_options.seed, key, 2, std::uint64_t(day));
            // Reporting noise shared by all bands of one area and day.
            const double dayFactor = weekdayFactor(day) * std::exp(0.12 * daily.normal());
            int *row = &m_cases[(a * dateCount + d) * kCaseColumns];
            double expectedTotal = 0;
            for (std::size_t b = 0; b < kBands; ++b) {
                // Expected cases: 5,600 people at a rate of 84 and a day factor of 1 give about
                // 4.7.
                const double mean =
                    m_population[a * kBands + b] / 1e5 * waveRate(t, b, areaShift, areaHeight, areaWave) * dayFactor;
                expectedTotal += mean;
                row[b] = daily.poisson(mean);
            }
            // About one case in 500 has no age. The mean comes from the expected total, not from
            // the counts just drawn.
            row[kUnassigned] = daily.poisson(expectedTotal * 0.002);
        }
    }
}

// Maps a label to a column of the case table, or to 100 or 101 for the aggregates. Those two only
// need to lie past the last column, so that bandCases() and bandPopulation() can tell them from
// stored values.
std::size_t World::labelIndex(std::string_view label)
{
    const auto &bands = fiveYearBands();
    for (std::size_t b = 0; b < bands.size(); ++b)
        if (bands[b] == label)
            return b;
    if (label == "unassigned")
        return kUnassigned;
    if (label == "00_59")
        return 100;
    if (label == "60+")
        return 101;
    throw std::invalid_argument("Unknown age label: " + std::string(label));
}

// Columns are read directly. Otherwise 100 sums bands 0 to 11 and 101 sums bands 12 to 18;
// "unassigned" is part of neither.
int World::bandCases(std::size_t area, std::size_t date, std::size_t band) const
{
    const int *row = &m_cases[(area * m_dates.size() + date) * kCaseColumns];
    if (band < kCaseColumns)
        return row[band];
    int sum = 0;
    const std::size_t from = band == 100 ? 0 : 12;
    const std::size_t to = band == 100 ? 12 : kBands;
    for (std::size_t b = from; b < to; ++b)
        sum += row[b];
    return sum;
}

int World::cases(std::size_t area, std::size_t date, std::string_view label) const
{
    return bandCases(area, date, labelIndex(label));
}

int World::population(std::size_t area, std::string_view label) const
{
    const std::size_t band = labelIndex(label);
    // Must be caught here: bandPopulation() has no column 19 and would take it for "60+".
    if (band == kUnassigned)
        return 0;
    return bandPopulation(area, band);
}

int World::bandPopulation(std::size_t area, std::size_t band) const
{
    if (band < kBands)
        return m_population[area * kBands + band];
    int sum = 0;
    const std::size_t from = band == 100 ? 0 : 12;
    const std::size_t to = band == 100 ? 12 : kBands;
    for (std::size_t b = from; b < to; ++b)
        sum += m_population[area * kBands + b];
    return sum;
}

std::vector<CaseElement> World::elements(std::size_t area, std::size_t date) const
{
    std::vector<CaseElement> out;
    out.reserve(caseLabels().size());
    for (const std::string &label : caseLabels()) {
        const std::size_t band = labelIndex(label);
        CaseElement element;
        element.age = label;
        element.cases = bandCases(area, date, band);
        // A seven-day window ending on the date itself. The first six dates sum only the days that
        // exist.
        const std::size_t from = date >= 6 ? date - 6 : 0;
        for (std::size_t d = from; d <= date; ++d)
            element.rollingSum += bandCases(area, d, band);
        const int people = band == kUnassigned ? 0 : population(area, label);
        // Weekly cases per 100,000 people, rounded to one decimal: 33 cases among 5,600 people
        // give 5892.86, rounded to 5893, then 589.3. The factor 1e6 makes the product a double, so
        // it cannot overflow an int.
        element.rollingRate = people > 0 ? std::round(element.rollingSum * 1e6 / people) / 10.0 : 0.0;
        out.push_back(element);
    }
    return out;
}

// Must stay in step with elements(): same label order, window and rounding. It differs in looking
// up the band numbers once per process instead of for each row.
std::string World::row(std::size_t area, std::size_t date) const
{
    // What elements() gives, written straight into the line: the service writes some hundred
    // megabytes of these for a full import and should cost its clients little time.
    static const std::vector<std::size_t> bands = [] {
        std::vector<std::size_t> out;
        for (const std::string &label : caseLabels())
            out.push_back(labelIndex(label));
        return out;
    }();
    const std::vector<std::string> &labels = caseLabels();
    std::string line;
    line.reserve(1600);
    line += m_dates[date];
    line += ',';
    line += m_csvNames[area];
    line += ',';
    line += m_areas[area].code;
    // The list is full of commas, so the column is quoted. Its inner quotes are single ones, which
    // CSV does not require to be doubled.
    line += ",\"[";
    char buffer[32];
    // Appends a number without a temporary string. Integers pass no format arguments; the rate
    // passes fixed notation with one digit, so zero comes out as 0.0.
    const auto number = [&](auto value, auto... format) {
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, format...);
        line.append(buffer, end.ptr);
    };
    const std::size_t from = date >= 6 ? date - 6 : 0;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const std::size_t band = bands[i];
        int rollingSum = 0;
        for (std::size_t d = from; d <= date; ++d)
            rollingSum += bandCases(area, d, band);
        const int people = band == kUnassigned ? 0 : bandPopulation(area, band);
        const double rollingRate = people > 0 ? std::round(rollingSum * 1e6 / people) / 10.0 : 0.0;
        if (i)
            line += ", ";
        line += "{'age': '";
        line += labels[i];
        line += "', 'cases': ";
        number(bandCases(area, date, band));
        line += ", 'rollingSum': ";
        number(rollingSum);
        // The service writes a decimal point in every locale (printf's %f would follow LC_NUMERIC).
        line += ", 'rollingRate': ";
        number(rollingRate, std::chars_format::fixed, 1);
        line += '}';
    }
    line += "]\"";
    return line;
}

std::size_t World::firstDateAfter(const std::string &after) const
{
    if (after.empty())
        return 0;
    // The first date strictly later than `after`, compared as text, which matches time order for
    // yyyy-MM-dd. A value at or past the last date gives m_dates.size(), and so zero rows.
    return std::size_t(std::upper_bound(m_dates.begin(), m_dates.end(), after) - m_dates.begin());
}

std::size_t World::rowCount(const std::string &after) const
{
    return (m_dates.size() - firstDateAfter(after)) * m_areas.size();
}

std::string World::row(std::size_t index, const std::string &after) const
{
    // `after` only limits how far back the rows go; counting starts from the newest date either
    // way. With 3 areas and 5 dates, index 7 is two dates back and area 1, so date index 5 - 1 - 2
    // = 2.
    const std::size_t dates = m_dates.size() - firstDateAfter(after);
    const std::size_t newest = index / m_areas.size();
    if (newest >= dates)
        throw std::out_of_range("No such row");
    return row(index % m_areas.size(), m_dates.size() - 1 - newest);
}

std::string World::populationCsv() const
{
    std::string out = "category,areaCode,gender,age,population\n";
    const auto &bands = fiveYearBands();
    char buffer[128];
    for (std::size_t a = 0; a < m_areas.size(); ++a) {
        const std::string &c = m_areas[a].code;
        int total[3] = {0, 0, 0};
        for (std::size_t b = 0; b < kBands; ++b) {
            const int all = m_population[a * kBands + b];
            const int male = m_malePopulation[a * kBands + b];
            // Women are the remainder, so the two genders add up exactly to ALL in each band
            // despite rounding.
            const int counts[3] = {all, male, all - male};
            static const char *genders[3] = {"ALL", "MALE", "FEMALE"};
            for (int g = 0; g < 3; ++g) {
                std::snprintf(buffer, sizeof buffer, "AGE_ONLY,%s,%s,%s,%d\n", c.c_str(), genders[g], bands[b].c_str(),
                              counts[g]);
                out += buffer;
                total[g] += counts[g];
            }
        }
        // Rows of other breakdowns, which an importer of five-year bands must pass over.
        for (const char *label : {"00_59", "60+"}) {
            std::snprintf(buffer, sizeof buffer, "AGE_GROUP,%s,ALL,%s,%d\n", c.c_str(), label, population(a, label));
            out += buffer;
        }
        static const char *genders[3] = {"ALL", "MALE", "FEMALE"};
        // Written from the sums of the band rows above, so the totals agree with them for each
        // gender.
        for (int g = 0; g < 3; ++g) {
            std::snprintf(buffer, sizeof buffer, "ALL_AGES,%s,%s,ALL,%d\n", c.c_str(), genders[g], total[g]);
            out += buffer;
        }
    }
    return out;
}

} // namespace tessaly::sampleservice
