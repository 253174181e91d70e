// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "csvexport/exportcsv.h"

#include "ages/ageoptions.h"
#include "series/comparison.h"

#include <QCommandLineParser>
#include <QDate>
#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace tessaly::exporter {

namespace {

// Turns the export tool's command line into an ExportOptions or a UsageError, and writes area
// figures as CSV to any output stream. parseArguments() and helpText() both build their parser
// from the option table below, so the help describes exactly the options that are accepted. The
// writers take figures that are already computed and do no sorting or filtering, so rows come out
// in the order they are handed in. Names and codes go through csvTextField() and floating-point
// values through numberText(), which keeps quoting and number format alike in all tables.
QList<QCommandLineOption> options()
{
    // An entry with a third string takes a value and that string is its placeholder in the help;
    // an entry without one is a plain switch. parseArguments() looks options up by these same
    // names, so a renamed option must be renamed there too.
    return {
        {{QStringLiteral("a"), QStringLiteral("ages")},
         QStringLiteral("Comma-separated age bands to count, e.g. 05_09,10_14 (default: 10_14)."),
         QStringLiteral("bands")},
        {{QStringLiteral("s"), QStringLiteral("search")},
         QStringLiteral("List only areas whose name contains TEXT (letter case ignored)."),
         QStringLiteral("TEXT")},
        {QStringLiteral("area"),
         QStringLiteral("Write the daily series of the area with this code instead of the area list."),
         QStringLiteral("CODE")},
        {QStringLiteral("order"),
         QStringLiteral("Sort the areas by COLUMN as the list does: name (A to Z), rate or growth (highest "
                        "first). Without it, the areas come in the order of the search."),
         QStringLiteral("COLUMN")},
        {QStringLiteral("reverse"), QStringLiteral("With --order: the opposite order.")},
        {QStringLiteral("by-age"),
         QStringLiteral("With --area: write the area's weekly cases and rates per age band instead.")},
        {QStringLiteral("compare"),
         QStringLiteral("Write the daily series of up to five areas, in the order given, instead of the area list."),
         QStringLiteral("CODES")},
        {QStringLiteral("week-ending"),
         QStringLiteral("Write every area's cases, rate and growth for the seven days ending on DATE "
                        "(YYYY-MM-DD) instead of the area list."),
         QStringLiteral("DATE")},
        {QStringLiteral("store"), QStringLiteral("Read the store at PATH instead of the application's own."),
         QStringLiteral("PATH")},
        {{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help.")},
        {QStringLiteral("version"), QStringLiteral("Show the version and licence.")},
    };
}

// Quotes without checking whether the text needs it; csvField() and csvTextField() decide that.
std::string quotedField(const std::string &text)
{
    std::string quoted = "\"";
    for (char c : text) {
        // CSV writes a quote inside a quoted field twice: a"b becomes "a""b".
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

} // namespace

// Joins hand-written usage text, the list of age bands and the option list that Qt formats from
// the table, so only the usage text has to be kept in step by hand.
std::string helpText()
{
    QCommandLineParser parser;
    parser.addOptions(options());
    std::string text =
        "Usage: tessaly-export [--ages BANDS] [--search TEXT] [--order COLUMN [--reverse]] [--store PATH]\n"
        "       tessaly-export --area CODE [--ages BANDS] [--store PATH]\n"
        "       tessaly-export --area CODE --by-age [--store PATH]\n"
        "       tessaly-export --compare CODE,CODE,... [--ages BANDS] [--store PATH]\n"
        "       tessaly-export --week-ending DATE [--ages BANDS] [--store PATH]\n\n"
        "Writes the areas of Tessaly's area list as CSV to standard output: one line per\n"
        "area with its cases over the newest week per 100,000 people and its growth\n"
        "against the week before (a fraction, 0.25 = +25 %), for the chosen age bands.\n"
        "Then, after a blank line, statistics of the growth values and their histogram.\n"
        "Empty fields have no value; growth from a week without cases is Infinity.\n"
        "With --area: the area's daily series instead, oldest first, with each day's\n"
        "cases, the sum over that row and up to six rows before it and that sum per\n"
        "100,000 people; then the cases since March 2020 and since June 2021 and their\n"
        "share of the population.\n"
        "With --area and --by-age: the area's cases per calendar week and age band, and\n"
        "the cases per 100,000 people of the band (empty without a population for it).\n"
        "The weeks end on the area's newest date, newest week first; the oldest week may\n"
        "be short. Every age band is written, so --ages does not apply.\n"
        "With --compare: the daily series of each of up to five areas, as --area writes\n"
        "it, one line per area and day: date, area code, the sum over seven rows and its\n"
        "rate per 100,000 people.\n"
        "With --week-ending: one line per area in code order, then England (E92000001),\n"
        "with the cases of the seven calendar days ending on DATE (empty when the area\n"
        "has no row in them), those cases per 100,000 people (empty without a\n"
        "population) and the growth against the seven days before. England counts the\n"
        "areas that have a rate.\n"
        "A name that a spreadsheet would take for a formula (one that starts with =, +,\n"
        "- or @) is written with a ' before it, so that the spreadsheet shows it as text.\n"
        "The store is opened read-only, so the application may run at the same time.\n\n"
        "Age bands: ";
    // The bands stand on one line with spaces between them; the last one is followed by an empty
    // line instead.
    for (const auto &band : ages::ageBands())
        text += band + (band == ages::ageBands().back() ? "\n\n" : " ");
    // Qt puts its own usage line before this heading. It is cut off because the usage forms are
    // already written out above.
    text += parser.helpText().toStdString().substr(parser.helpText().indexOf(QLatin1String("Options:")));
    text += "\nExit status: 0 on success, 1 when reading the store fails, 2 for a bad argument, an\n"
            "area code the store does not know or a missing store, 3 when the store is damaged.\n";
    return text;
}

// Stops at the first error, so only one is reported. Presence is tested with isSet(), because
// value() gives an empty string both for an option that is absent and for one given as --area=.
std::variant<ExportOptions, UsageError> parseArguments(const QStringList &arguments)
{
    QCommandLineParser parser;
    // Makes -area mean --area. By default Qt would read it as the short option -a with the value
    // "rea". The one-letter forms such as -a still work.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions(options());
    // parse() reports a failure to the caller, whereas process() would print the message and end
    // the program itself.
    if (!parser.parse(arguments))
        return UsageError{parser.errorText().toStdString()};
    if (!parser.positionalArguments().isEmpty())
        return UsageError{"unexpected argument \"" + parser.positionalArguments().front().toStdString() + "\""};

    ExportOptions result;
    // Help and version are only recorded here. The checks below still run, so --help next to a bad
    // option gives a usage error.
    result.help = parser.isSet(QStringLiteral("help"));
    result.version = parser.isSet(QStringLiteral("version"));
    result.search = parser.value(QStringLiteral("search")).toStdString();
    result.store = parser.value(QStringLiteral("store")).toStdString();
    // An empty path means the application's own store in ExportOptions, so --store= has to be
    // refused here or it would silently read that one.
    if (parser.isSet(QStringLiteral("store")) && result.store.empty())
        return UsageError{"--store needs a path"};
    result.area = parser.value(QStringLiteral("area")).toStdString();
    // As with the store, an empty code would count as no area at all and the area list would be
    // written.
    if (parser.isSet(QStringLiteral("area")) && result.area.empty())
        return UsageError{"--area needs an area code"};
    // Tests whether --search was given, not its text, so an empty search is refused with --area as
    // well.
    if (!result.area.empty() && parser.isSet(QStringLiteral("search")))
        return UsageError{"--area and --search cannot be used together"};
    if (parser.isSet(QStringLiteral("order"))) {
        if (!result.area.empty())
            return UsageError{"--area and --order cannot be used together"};
        const QString column = parser.value(QStringLiteral("order"));
        stats::SortOrder order;
        if (column == QLatin1String("name"))
            order.column = stats::SortColumn::Name;
        else if (column == QLatin1String("rate"))
            order.column = stats::SortColumn::Rate;
        else if (column == QLatin1String("growth"))
            order.column = stats::SortColumn::Growth;
        else
            return UsageError{"unknown --order column \"" + column.toStdString() +
                              "\"; the columns are name, rate and growth"};
        // Reverses the column's usual direction, not the alphabet or the numbers as such: rate
        // normally runs highest first, so with --reverse it runs lowest first.
        order.reverse = parser.isSet(QStringLiteral("reverse"));
        result.order = order;
    } else if (parser.isSet(QStringLiteral("reverse"))) {
        return UsageError{"--reverse needs --order"};
    }
    result.byAge = parser.isSet(QStringLiteral("by-age"));
    // This also rules out --by-age with --compare or --week-ending: it needs --area, which both of
    // those refuse.
    if (result.byAge && result.area.empty())
        return UsageError{"--by-age needs --area CODE"};
    // Has to look at the parser, since result.ages is filled with the default bands even when
    // --ages is absent.
    if (result.byAge && parser.isSet(QStringLiteral("ages")))
        return UsageError{"--by-age writes every age band, so it takes no --ages"};
    if (parser.isSet(QStringLiteral("compare"))) {
        if (!result.area.empty())
            return UsageError{"--compare and --area cannot be used together"};
        if (parser.isSet(QStringLiteral("search")))
            return UsageError{"--compare and --search cannot be used together"};
        if (parser.isSet(QStringLiteral("order")))
            return UsageError{"--compare and --order cannot be used together"};
        // Empty parts are dropped, so a trailing comma does no harm, and spaces around a code are
        // trimmed. The order typed is kept, as the series are written in it.
        for (const QString &part : parser.value(QStringLiteral("compare")).split(QLatin1Char(','), Qt::SkipEmptyParts))
            result.compare.push_back(part.trimmed().toStdString());
        // The limit and the rules for the list belong to the comparison code; this only turns its
        // error kinds into messages that name the option.
        if (const auto error = series::checkComparedCodes(result.compare)) {
            using Kind = series::ComparisonError::Kind;
            switch (error->kind) {
            case Kind::NoAreas:
                return UsageError{"--compare needs a comma-separated list of area codes"};
            case Kind::TooManyAreas:
                return UsageError{"--compare takes at most " + std::to_string(series::kMaxComparedAreas) +
                                  " area codes, not " + std::to_string(result.compare.size())};
            case Kind::RepeatedArea:
                return UsageError{"area code \"" + error->areaCode + "\" is given twice"};
            case Kind::UnknownArea:
                break; // only the store can tell
            }
        }
    }

    if (parser.isSet(QStringLiteral("week-ending"))) {
        const QString date = parser.value(QStringLiteral("week-ending"));
        // The length is checked as well because Qt's ISO parsing also accepts a date followed by a
        // time. isValid() refuses days that do not exist, such as 2021-02-30.
        if (date.size() != 10 || !QDate::fromString(date, Qt::ISODate).isValid())
            return UsageError{"--week-ending needs a date as YYYY-MM-DD, not \"" + date.toStdString() + "\""};
        // --by-age and --reverse need no entry: each is accepted only with --area or --order,
        // which are listed.
        for (const char *other : {"area", "compare", "search", "order"}) {
            if (parser.isSet(QString::fromLatin1(other)))
                return UsageError{std::string("--week-ending and --") + other + " cannot be used together"};
        }
        result.weekEnding = date.toStdString();
    }

    if (!parser.isSet(QStringLiteral("ages"))) {
        // This applies to --by-age too, where the bands in the result were not chosen by the user.
        result.ages = ages::enabledAges(ages::defaultOptions());
        return result;
    }
    // Holds the bands as typed, to find unknown and repeated ones. The result is then filled by
    // walking all bands in order, so 10_14,05_09 ends up as 05_09, 10_14.
    std::vector<std::string> chosen;
    const QString list = parser.value(QStringLiteral("ages"));
    for (const QString &part : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const std::string band = part.trimmed().toStdString();
        if (!ages::isAgeBand(band))
            return UsageError{"unknown age band \"" + band + "\"; the bands are 00_04, 05_09, ... 85_89, 90+"};
        if (std::find(chosen.begin(), chosen.end(), band) != chosen.end())
            return UsageError{"age band \"" + band + "\" is given twice"};
        chosen.push_back(band);
    }
    // The screens pass the bands in band order; so does the export.
    for (const auto &band : ages::ageBands())
        if (std::find(chosen.begin(), chosen.end(), band) != chosen.end())
            result.ages.push_back(band);
    return result;
}

// Text without special characters is returned as it is, and so is empty text, which gives an empty
// field and not a pair of quotes.
std::string csvField(const std::string &text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    return quotedField(text);
}

// Only for text, not for numbers: a growth of -0.25 would come out as '-0.25 and no longer be a
// number to a spreadsheet.
std::string csvTextField(const std::string &text)
{
    // The empty test has to come first, because front() must not be called on an empty string.
    // Only the first character counts, so a - inside a name changes nothing.
    if (text.empty() || std::string_view("=+-@\t\r").find(text.front()) == std::string_view::npos)
        return csvField(text);
    return quotedField("'" + text);
}

// Does not depend on the locale, so the decimal separator is a point everywhere. The shortest form
// is chosen, which can be an exponent: 0.25 gives 0.25, but 100000 gives 1e+05.
std::string numberText(double value)
{
    // Handled apart because to_chars would write inf.
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    // The shortest form of a double takes at most 24 characters, so the buffer cannot run out and
    // the error code is not checked.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminating null; the end of the text is result.ptr.
    return std::string(buffer, result.ptr);
}

void writeWeek(std::ostream &out, const stats::WeekHistory &history, const std::string &weekEnding)
{
    // Areas and England share this, so their columns cannot drift apart. The optionals are tested
    // for presence, not value: zero cases are written as 0, absent ones as an empty field.
    // weekEnding is written unquoted and must hold no comma or quote.
    const auto line = [&](const std::string &code, const std::string &name, const stats::WeekFigure &figure) {
        out << csvTextField(code) << ',' << csvTextField(name) << ',' << weekEnding << ','
            << (figure.cases ? std::to_string(*figure.cases) : "") << ','
            << (figure.rate ? numberText(*figure.rate) : "") << ',' << (figure.growth ? numberText(*figure.growth) : "")
            << '\n';
    };
    out << "areaCode,areaName,weekEnding,cases,rate,growth\n";
    // Figures carry no area code. They are matched to history.areas() by position, so both must
    // have the same order and figures must not be longer.
    const std::vector<stats::WeekFigure> figures = history.figures(weekEnding);
    for (std::size_t i = 0; i < figures.size(); ++i)
        line(history.areas()[i].code, history.areas()[i].name, figures[i]);
    // Comes from the history's own calculation and is not a sum of the rows above.
    line("E92000001", "England", history.england(weekEnding));
}

// The name comes before the code here, the other way round from writeWeek(). With no areas, the
// header is still written.
void writeAreas(std::ostream &out, const std::vector<stats::Area> &areas)
{
    out << "name,code,rate,growth\n";
    for (const auto &area : areas) {
        out << csvTextField(area.name) << ',' << csvTextField(area.id) << ','
            << (area.lastWeekCaseRate ? numberText(*area.lastWeekCaseRate) : "") << ','
            << (area.lastWeekCaseGrowth ? numberText(*area.lastWeekCaseGrowth) : "") << '\n';
    }
}

namespace {

// The statistic name of a histogram bucket, in English whatever the user's language, so that the
// file reads the same everywhere.
std::string bucketName(const stats::BucketCount::Group &group)
{
    using Kind = stats::BucketCount::Group::Kind;
    switch (group.kind()) {
    case Kind::Below:
        return "Below " + numberText(group.lower());
    case Kind::Range:
        return numberText(group.lower()) + " to " + numberText(group.upper());
    case Kind::Above:
        return "Above " + numberText(group.lower());
    }
    // Reached only for a kind outside the three above; the bucket then has an empty name.
    return {};
}

} // namespace

void writeStatistics(std::ostream &out, const std::optional<stats::DistributionStats> &stats)
{
    // Absent statistics are replaced by a default-constructed value, so the same named lines are
    // written in both cases and a reader finds them at the same place.
    const stats::DistributionStats s = stats.value_or(stats::DistributionStats{});
    out << "statistic,value\n";
    out << "count," << s.count << '\n';
    out << "median," << numberText(s.median) << '\n';
    out << "min," << numberText(s.min) << '\n';
    out << "max," << numberText(s.max) << '\n';
    out << "secondQuintileLower," << numberText(s.secondQuintileLower) << '\n';
    out << "thirdQuintileLower," << numberText(s.thirdQuintileLower) << '\n';
    out << "fourthQuintileLower," << numberText(s.fourthQuintileLower) << '\n';
    out << "topQuintileLower," << numberText(s.topQuintileLower) << '\n';
    // csvField() and not csvTextField(), since a range may start with a negative bound: -0.5 to
    // -0.25 must not get a ' before it.
    for (const auto &bucket : s.bucketCounts)
        out << csvField(bucketName(bucket.group)) << ',' << bucket.count << '\n';
}

// The statistics are not computed from the areas here; the caller must pass those that belong to
// the same list. The empty line is what separates the two tables, which have different columns.
void writeAreaList(std::ostream &out, const std::vector<stats::Area> &areas,
                   const std::optional<stats::DistributionStats> &stats)
{
    writeAreas(out, areas);
    out << '\n';
    writeStatistics(out, stats);
}

} // namespace tessaly::exporter
