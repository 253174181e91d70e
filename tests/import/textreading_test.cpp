// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The line reader, the field splitter and the case row parser.

#include "import/casesparser.h"
#include "import/csv.h"
#include "import/errors.h"
#include "import/linereader.h"
#include "tools/sampleservice/world.h"

#include <gtest/gtest.h>

#include <QList>
#include <QString>

#include <algorithm>
#include <chrono>
#include <climits>
#include <clocale>
#include <cstdio>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <variant>
#include <vector>

using namespace tessaly::importer;
using tessaly::store::AreaAgeDateCases;
using tessaly::store::AreaCodeName;

namespace {

using Lines = std::vector<std::string>;

// Feeds the chunks in order to one reader and returns the lines it delivers. The tests below call
// it with the same bytes cut in different places and expect the same lines, because a chunk
// boundary must have no meaning to the reader.
Lines readChunks(const std::vector<std::string> &chunks)
{
    Lines lines;
    LineReader reader;
    // The sink copies the view into a string, so the collected lines do not depend on how long the
    // reader's buffer lives.
    const LineSink sink = [&](std::string_view line) { lines.emplace_back(line); };
    for (const std::string &chunk : chunks)
        reader.feed(chunk, sink);
    // Without this call a last line that has no terminator, such as "abc", would not be delivered,
    // nor would the replacement for a character cut off by the end of the input.
    reader.finish(sink);
    return lines;
}

struct LineCase {
    const char *name;
    std::string input;
    Lines expected;
};

// U+FFFD in UTF-8. It must stand above the table, because objects at namespace scope in one source
// file are initialised in the order of their definitions and the table copies this string.
const std::string kReplacement = "\xEF\xBF\xBD";

// Some literals are split because a hex escape takes in every hex digit that follows: "\x85b"
// would be one escape. The number of replacements follows the UTF-8 rules. E2 80 is the valid
// start of a character and gives one when cut short, while C0 can start nothing and A0 may not
// follow ED, so those bytes are replaced one by one.
const std::vector<LineCase> kLineCases = {
    {"empty input", "", {}},
    {"one line without terminator", "abc", {"abc"}},
    {"LF", "a\nb\n", {"a", "b"}},
    {"CR", "a\rb\r", {"a", "b"}},
    {"CR LF is one break", "a\r\nb\r\n", {"a", "b"}},
    {"LF CR makes no empty line", "a\n\rb", {"a", "b"}},
    {"VT and FF", "a\vb\fc", {"a", "b", "c"}},
    {"NEL",
     "a\xC2\x85"
     "b",
     {"a", "b"}},
    {"LINE SEPARATOR",
     "a\xE2\x80\xA8"
     "b",
     {"a", "b"}},
    {"PARAGRAPH SEPARATOR",
     "a\xE2\x80\xA9"
     "b",
     {"a", "b"}},
    {"empty lines are skipped, spaces are kept", "\n\n a \n\r\n\n", {" a "}},
    {"tab and other controls stay",
     "a\tb\x01"
     "c",
     {"a\tb\x01"
      "c"}},
    {"two-byte character", "caf\xC3\xA9\n", {"caf\xC3\xA9"}},
    {"four-byte character", "\xF0\x9F\x98\x80!", {"\xF0\x9F\x98\x80!"}},
    {"stray continuation byte",
     "a\x85"
     "b",
     {"a" + kReplacement + "b"}},
    {"invalid lead byte",
     "a\xFF"
     "b\n",
     {"a" + kReplacement + "b"}},
    {"overlong form is two bad bytes", "\xC0\xAF", {kReplacement + kReplacement}},
    {"surrogate is three bad bytes",
     "\xED\xA0\x80"
     "x",
     {kReplacement + kReplacement + kReplacement + "x"}},
    {"truncated sequence before text", "\xE2\x80x", {kReplacement + "x"}},
    {"truncated sequence before a break", "a\xE2\x80\nb", {"a" + kReplacement, "b"}},
    {"truncated sequence at the end", "ab\xF0\x9F\x98", {"ab" + kReplacement}},
    {"a lone bad byte is a line", "\n\xFE\n", {kReplacement}},
};

class LineReaderTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineReaderTest, OneChunk)
{
    EXPECT_EQ(readChunks({GetParam().input}), GetParam().expected);
}

// Cuts fall inside CR LF and inside multi-byte characters, so the reader has to hold unfinished
// bytes between feeds. Where i is 0, i equals j or j is the size, a chunk is empty and must change
// nothing. The six bytes of "a\r\nb\r\n" give 28 ways to cut into three.
TEST_P(LineReaderTest, EverySplitIntoTwoAndThreeChunks)
{
    const std::string &input = GetParam().input;
    for (std::size_t i = 0; i <= input.size(); ++i) {
        EXPECT_EQ(readChunks({input.substr(0, i), input.substr(i)}), GetParam().expected) << "split at " << i;
        for (std::size_t j = i; j <= input.size(); ++j)
            EXPECT_EQ(readChunks({input.substr(0, i), input.substr(i, j - i), input.substr(j)}), GetParam().expected)
                << "split at " << i << " and " << j;
    }
}

TEST_P(LineReaderTest, ByteByByte)
{
    // Each byte becomes a string of its own. For the empty input the list is empty too, so the
    // reader gets finish() without any feed().
    std::vector<std::string> bytes;
    for (char c : GetParam().input)
        bytes.emplace_back(1, c);
    EXPECT_EQ(readChunks(bytes), GetParam().expected);
}

// GoogleTest allows only letters, digits and underscores in a parameter name, so "CR LF is one
// break" becomes "CR_LF_is_one_break". Two case names must not become equal this way, since the
// names have to be unique within the suite. The cast is needed because isalnum is undefined for
// negative char values.
INSTANTIATE_TEST_SUITE_P(Cases, LineReaderTest, ::testing::ValuesIn(kLineCases), [](const auto &info) {
    std::string name;
    for (const char *c = info.param.name; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
});

TEST(LineReader, ReaderIsReusableAfterFinish)
{
    Lines lines;
    LineReader reader;
    const LineSink sink = [&](std::string_view line) { lines.emplace_back(line); };
    // The first input ends in the middle of a character. finish() has to deliver its replacement
    // and also forget the two held bytes, or they would run into the "b" of the next input.
    reader.feed("a\xE2\x80", sink);
    reader.finish(sink);
    reader.feed("b", sink);
    reader.finish(sink);
    EXPECT_EQ(lines, (Lines{"a" + kReplacement, "b"}));
}

TEST(LineReader, MissingFileIsAReadError)
{
    EXPECT_THROW(readFileLines("/nonexistent/ONS-population.csv", [](std::string_view) {}), ReadError);
}

// --- splitFields ---

struct SplitCase {
    std::string line;
    std::vector<std::string> fields;
};

TEST(SplitFields, Table)
{
    // Quotes hide commas but stay in the field, and an open quote runs to the end of the line. A
    // comma at the very end does not start an empty field but stays in the last one: "a,b," gives
    // "a" and "b,". Empty fields before that are kept, as in "a,,b". In a""b,c the two quotes
    // cancel out, so the comma after them splits.
    const std::vector<SplitCase> cases = {
        {"", {}},
        {"a", {"a"}},
        {",", {","}},
        {"a,b", {"a", "b"}},
        {"a,,b", {"a", "", "b"}},
        {",a", {"", "a"}},
        {"a,b,", {"a", "b,"}},
        {"\"x,y\",z", {"\"x,y\"", "z"}},
        {"\"x,y", {"\"x,y"}},
        {"a\"\"b,c", {"a\"\"b", "c"}},
        {"a,\"", {"a", "\""}},
        {"   ", {"   "}},
        {"caf\xC3\xA9,\xC3\xA9", {"caf\xC3\xA9", "\xC3\xA9"}},
    };
    for (const SplitCase &c : cases) {
        const auto fields = splitFields(c.line, ",", "\"");
        EXPECT_EQ(std::vector<std::string>(fields.begin(), fields.end()), c.fields) << "line: " << c.line;
    }
}

// The fields point into the caller's line and hold no copy, so the line must outlive them. The
// second one starts at offset 3, just after "ab,".
TEST(SplitFields, FieldsAreViewsIntoTheLine)
{
    const std::string line = "ab,cd";
    const auto fields = splitFields(line);
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[0].data(), line.data());
    EXPECT_EQ(fields[1].data(), line.data() + 3);
}

TEST(SplitFields, ServiceRowHasFourFields)
{
    const tessaly::sampleservice::World world(
        {.seed = 3, .firstDate = "2021-01-01", .lastDate = "2021-01-01", .areaCount = 4});
    for (std::size_t i = 0; i < world.rowCount(); ++i) {
        // The row needs a name of its own: the fields are views into it and would dangle if a
        // temporary were passed to splitFields.
        const std::string row = world.row(i);
        const auto fields = splitFields(row);
        ASSERT_EQ(fields.size(), 4u) << row;
        EXPECT_EQ(fields[3].front(), '"');
        EXPECT_EQ(fields[3].back(), '"');
    }
}

// The sample service writes its rates with a decimal point like the real service, also in a process
// whose locale writes a decimal comma (tried where such a locale is installed).
TEST(SampleWorld, RowsAreTheSameInEveryLocale)
{
    using tessaly::sampleservice::World;
    const World world({.seed = 3, .firstDate = "2021-01-01", .lastDate = "2021-01-09", .areaCount = 2});
    // Exactly one digit may stand between the point and the brace. A rate written as 37,7 does not
    // match, so a decimal comma shows up as a lower count of matches.
    const std::regex rate("'rollingRate': [0-9]+\\.[0-9]\\}");
    // The name is copied into a string because later setlocale calls may overwrite the buffer that
    // this one returns.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    std::vector<std::string> locales = {saved};
    // Trying a locale also switches the process to it, so the loop below sets the wanted one again
    // before each row, including the saved one.
    for (const char *name : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE.ISO-8859-1", "fr_FR.ISO-8859-1"})
        if (std::setlocale(LC_NUMERIC, name))
            locales.push_back(name);
    for (const std::string &locale : locales) {
        std::setlocale(LC_NUMERIC, locale.c_str());
        const std::string row = world.row(1, 8);
        // A default-built iterator marks the end of the matches, so the distance is their number:
        // one rate for each case label.
        const auto rates = std::distance(std::sregex_iterator(row.begin(), row.end(), rate), std::sregex_iterator());
        EXPECT_EQ(std::size_t(rates), World::caseLabels().size()) << locale << ": " << row;
    }
    // The locale belongs to the whole process. Left changed, it would reach every later test that
    // formats numbers.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

// A row's cases column says what elements() gives for its area and date, on the first days (a
// rolling sum of fewer than seven days) and later ones.
TEST(SampleWorld, RowsWriteTheirElements)
{
    using tessaly::sampleservice::World;
    const World world({.seed = 8, .firstDate = "2021-01-01", .lastDate = "2021-01-12", .areaCount = 3});
    for (std::size_t area = 0; area < 3; ++area) {
        // Index 6 is 7 January, the first day with seven days behind its rolling sum. Index 11 is
        // the last day of the world.
        for (std::size_t date : {0, 1, 6, 11}) {
            std::string expected;
            for (const auto &e : world.elements(area, date)) {
                char rate[32];
                // snprintf follows the locale of the process, so the expected text has a decimal
                // point only while the locale in force writes one.
                std::snprintf(rate, sizeof rate, "%.1f", e.rollingRate);
                expected += (expected.empty() ? "\"[" : ", ") + std::string("{'age': '") + std::string(e.age) +
                            "', 'cases': " + std::to_string(e.cases) +
                            ", 'rollingSum': " + std::to_string(e.rollingSum) + ", 'rollingRate': " + rate + "}";
            }
            expected += "]\"";
            const std::string row = world.row(area, date);
            // Keeps the subtraction below from wrapping around, since both sizes are unsigned.
            // Only the end of the row is compared, because date, name and code come before the
            // column.
            ASSERT_GE(row.size(), expected.size());
            EXPECT_EQ(row.substr(row.size() - expected.size()), expected) << "area " << area << ", date " << date;
        }
    }
}

TEST(ParseInt32, Limits)
{
    // One optional sign and then decimal digits must fill the whole text; spaces, a second sign or
    // a point make it fail. Values outside the 32-bit range fail as well and are not clamped to
    // the nearest limit.
    const std::vector<std::pair<std::string, std::optional<int>>> cases = {
        {"0", 0},
        {"+7", 7},
        {"-5", -5},
        {"007", 7},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"12x", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"1.0", std::nullopt},
        {"+-1", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const auto &[text, expected] : cases) {
        // Starting from a value that no case expects shows that a successful call really writes
        // its result, also for "0". After a failed call the value is not looked at.
        int value = 12345;
        const bool ok = parseInt32(text, value);
        EXPECT_EQ(ok, expected.has_value()) << "\"" << text << "\"";
        if (ok && expected) {
            EXPECT_EQ(value, *expected) << "\"" << text << "\"";
        }
    }
}

// --- case rows ---

// The latest date rows may carry in these tests ("tomorrow").
constexpr std::string_view kLatest = "2021-08-02";

// Builds one element as the service writes it. The count is passed as text so that tests can put
// in values that are no number. The last two values are fixed, as the parsed records do not hold
// them.
std::string element(const std::string &age, const std::string &cases)
{
    return "{'age': '" + age + "', 'cases': " + cases + ", 'rollingSum': 21, 'rollingRate': 37.7}";
}

TEST(ParseCasesLine, TwoElementsInOrder)
{
    const std::string line =
        "2021-08-01,Hartlepool,E06000001,\"[" + element("00_04", "3") + ", " + element("90+", "0") + "]\"";
    // The area is given as code and name, the reverse of their order in the row. The code and the
    // date are repeated in each record.
    const CasesLine expected = {{"E06000001", "Hartlepool"},
                                {{"00_04", "E06000001", 3, "2021-08-01"}, {"90+", "E06000001", 0, "2021-08-01"}}};
    EXPECT_EQ(parseCasesLine(line, kLatest), expected);
}

TEST(ParseCasesLine, RowsWithoutValues)
{
    // Text before the first brace is not an element, and empty pieces between braces are dropped.
    // So "x", "{{{" and "x{" all leave nothing to read, and the row is valid with no values.
    for (const std::string line : {"2021-08-01,Hartlepool,E06000001,\"[]\"", "2021-08-01,Hartlepool,E06000001,x",
                                   "2021-08-01,Hartlepool,E06000001,{{{", "2021-08-01,Hartlepool,E06000001,x{"})
        EXPECT_TRUE(parseCasesLine(line, kLatest).cases.empty()) << line;
}

TEST(ParseCasesLine, QuotedNameLosesItsQuotes)
{
    const std::string line =
        "2021-08-01,\"Bristol, City of\",E06000023,\"[" + element("00_04", "3") + ", " + element("05_09", "+4") + "]\"";
    const auto parsed = parseCasesLine(line, kLatest);
    ASSERT_EQ(parsed.cases.size(), 2u);
    EXPECT_EQ(parsed.area, (AreaCodeName{"E06000023", "Bristol, City of"}));
    EXPECT_EQ(parsed.cases[0].areaCode, "E06000023");
    EXPECT_EQ(parsed.cases[1].cases, 4);

    // A doubled quote inside the name is one quote; the commas inside stay in the name.
    const std::string doubled = "2021-08-01,\"The \"\"Q\"\", Town\",E1,\"[" + element("00_04", "3") + "]\"";
    const auto one = parseCasesLine(doubled, kLatest);
    EXPECT_EQ(one, (CasesLine{{"E1", "The \"Q\", Town"}, {{"00_04", "E1", 3, "2021-08-01"}}}));
}

TEST(UnquoteName, Table)
{
    // The enclosing pair goes first, then each doubled quote inside becomes one: four quotes leave
    // two, which leave one. A field that lacks either enclosing quote is returned unchanged,
    // doubled quotes included.
    const std::pair<std::string, std::string> cases[] = {
        {"Hartlepool", "Hartlepool"},
        {"King's Lynn and West Norfolk", "King's Lynn and West Norfolk"},
        {"\"Bristol, City of\"", "Bristol, City of"},
        {"\"The \"\"Q\"\", Town\"", "The \"Q\", Town"},
        {"\"\"\"\"", "\""},                           // only a doubled quote inside
        {"\"\"", ""},                                 // quoted empty name
        {"\" a, b \"", " a, b "},                     // spaces inside the quotes are part of the name
        {"\"a\"b\"", "a\"b"},                         // a lone quote inside is kept as it is
        {"\"", "\""},                                 // one quote does not enclose anything
        {"\"Bristol, City of", "\"Bristol, City of"}, // no closing quote: as it stands
        {"Bristol\"", "Bristol\""},
        {"a\"\"b", "a\"\"b"}, // not enclosed: doubled quotes stay
        {"", ""},
    };
    for (const auto &[field, name] : cases)
        EXPECT_EQ(tessaly::importer::unquoteName(field), name) << "field: " << field;
}

TEST(ParseCasesLine, FieldsAfterTheFourthAreIgnored)
{
    const std::string line = "2021-08-01,A,E1,\"[" + element("00_04", "3") + "]\",extra,more";
    EXPECT_EQ(parseCasesLine(line, kLatest).cases.size(), 1u);
}

TEST(ParseCasesLine, MalformedRowsFailWithUnexpectedValueCount)
{
    const std::string prefix = "2021-08-01,A,E1,\"[";
    // The number of fields is checked before the date, so three fields with 30 February still fail
    // by their count. In "no comma after the count", skipping 8 characters leaves the label, and
    // skipping 12 more from its closing apostrophe leaves 3}]" with no comma to end the number.
    // One bad element fails the whole row, even after a good one.
    const std::vector<std::pair<const char *, std::string>> cases = {
        {"three fields", "2021-08-01,A,E1"},
        {"trailing comma stays in the third field", "2021-08-01,A,E1,"},
        {"a lone brace makes an element", "2021-08-01,A,E1,\"[{\""},
        {"spaces only", "    "},
        {"one field", "2021-08-01"},
        {"no apostrophe after the label", prefix + "{'age': '00_04}]\""},
        {"nothing after the label", prefix + "{'age': '00_04'}]\""},
        {"nothing at all after the skip", prefix + "{'a'}]\""},
        {"no comma after the count", prefix + "{'age': '00_04', 'cases': 3}]\""},
        {"bad second element", prefix + element("00_04", "1") + ", {'age'}]\""},
        {"three fields and a bad date", "2021-02-30,A,E1"},
        {"multi-byte characters in the skip", prefix + "{\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9}]\""},
    };
    for (const auto &[name, line] : cases) {
        try {
            parseCasesLine(line, kLatest);
            ADD_FAILURE() << name << ": no error";
        } catch (const DataUpdateError &error) {
            EXPECT_EQ(error, DataUpdateError::unexpectedValueCount()) << name;
        }
    }
}

TEST(ParseCasesElement, NegativeAndExtremeCounts)
{
    // The element takes its area code and date from this row and fills in the label and the count.
    // The date "d" passes because dates are checked for the row and not for each element.
    const AreaAgeDateCases row{"", "c", 0, "d"};
    EXPECT_EQ(parseCasesElement("'age': 'x', 'cases': 2147483647, ", row).cases, INT_MAX);
    EXPECT_EQ(parseCasesElement("'age': '', 'cases': 1, ", row).age, "");
    // The first two fit into 32 bits but are negative, the third does not fit. All are reported as
    // the same kind, with the text as it stood in the row.
    for (const std::string count : {"-2147483648", "-1", "2147483648"}) {
        try {
            parseCasesElement("'age': 'x', 'cases': " + count + ", ", row);
            ADD_FAILURE() << count << ": no error";
        } catch (const DataUpdateError &error) {
            EXPECT_EQ(error.kind(), DataUpdateError::Kind::UnexpectedCount) << count;
            EXPECT_EQ(error.value(), count);
        }
    }
}

// A row is taken only with a calendar date up to the latest date and counts from 0 to 2^31 - 1;
// any other date or count fails the row, naming the value. Rows are checked by the page's form
// (views, one CaseDates for many rows), which leaves the rows before a failing one as they were,
// and by the single-row form.
TEST(ParseCasesLine, BadValuesFailNamingTheValue)
{
    using Kind = DataUpdateError::Kind;
    struct Case {
        const char *name;
        std::string date;
        std::string count;
        std::optional<Kind> error; // none: the row is taken
        std::string value;         // the value the error names
    };
    // A date must be real and also not later than kLatest, so 9999-12-31 fails although the
    // calendar has it. "-0" is accepted since it parses to 0. When both values are bad the error
    // names the date, which is checked first.
    const std::vector<Case> cases = {
        {"latest date", "2021-08-02", "3", {}, ""},
        {"leap day", "2020-02-29", "3", {}, ""},
        {"leap day of a 400th year", "2000-02-29", "3", {}, ""},
        {"first year", "0001-01-01", "3", {}, ""},
        {"far future", "9999-12-31", "3", Kind::UnexpectedDate, "9999-12-31"},
        {"day after the latest", "2021-08-03", "3", Kind::UnexpectedDate, "2021-08-03"},
        {"30 February", "2021-02-30", "3", Kind::UnexpectedDate, "2021-02-30"},
        {"29 February of a common year", "2021-02-29", "3", Kind::UnexpectedDate, "2021-02-29"},
        {"29 February of 1900", "1900-02-29", "3", Kind::UnexpectedDate, "1900-02-29"},
        {"31 April", "2021-04-31", "3", Kind::UnexpectedDate, "2021-04-31"},
        {"month 13", "2020-13-01", "3", Kind::UnexpectedDate, "2020-13-01"},
        {"month 0", "2021-00-10", "3", Kind::UnexpectedDate, "2021-00-10"},
        {"day 0", "2021-07-00", "3", Kind::UnexpectedDate, "2021-07-00"},
        {"year 0", "0000-01-01", "3", Kind::UnexpectedDate, "0000-01-01"},
        {"letter in the month", "2021-0x-01", "3", Kind::UnexpectedDate, "2021-0x-01"},
        {"one-digit month", "2021-7-01", "3", Kind::UnexpectedDate, "2021-7-01"},
        {"slashes", "2021/07/01", "3", Kind::UnexpectedDate, "2021/07/01"},
        {"no separators", "20210701", "3", Kind::UnexpectedDate, "20210701"},
        {"space before", " 2021-07-01", "3", Kind::UnexpectedDate, " 2021-07-01"},
        {"time after", "2021-07-01T00:00", "3", Kind::UnexpectedDate, "2021-07-01T00:00"},
        {"empty date", "", "3", Kind::UnexpectedDate, ""},
        {"largest count", "2021-08-01", "2147483647", {}, ""},
        {"zero", "2021-08-01", "0", {}, ""},
        {"plus sign", "2021-08-01", "+7", {}, ""},
        {"minus zero", "2021-08-01", "-0", {}, ""},
        {"negative", "2021-08-01", "-5", Kind::UnexpectedCount, "-5"},
        {"smallest 32-bit count", "2021-08-01", "-2147483648", Kind::UnexpectedCount, "-2147483648"},
        {"one past the largest", "2021-08-01", "2147483648", Kind::UnexpectedCount, "2147483648"},
        {"twenty digits", "2021-08-01", "99999999999999999999", Kind::UnexpectedCount, "99999999999999999999"},
        {"empty count", "2021-08-01", "", Kind::UnexpectedCount, ""},
        {"count with letters", "2021-08-01", "3x", Kind::UnexpectedCount, "3x"},
        {"decimal count", "2021-08-01", "3.5", Kind::UnexpectedCount, "3.5"},
        {"hexadecimal count", "2021-08-01", "0x10", Kind::UnexpectedCount, "0x10"},
        {"bad date and bad count", "2021-02-30", "-5", Kind::UnexpectedDate, "2021-02-30"},
    };
    // These two live through all cases, so failing rows meet a batch that already holds good ones,
    // and a date accepted earlier must not let a later bad one through.
    CaseRows rows;
    CaseDates dates(kLatest);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The bad count comes after a good element; a label with a non-ASCII letter is read the
        // exact way rather than the fast way, and must check the count just the same.
        for (const std::string label : {"05_09", "\xC3\xA9"}) {
            const std::string line =
                c.date + ",A,E1,\"[" + element("00_04", "1") + ", " + element(label, c.count) + "]\"";
            // Both sizes matter: a bad count is found only after the first element of the row has
            // been read, so any value already appended for it has to be taken back.
            const std::size_t rowsBefore = rows.rows.size(), valuesBefore = rows.values.size();
            try {
                const CasesLine parsed = parseCasesLine(line, kLatest);
                EXPECT_FALSE(c.error) << "no error for " << line;
                ASSERT_EQ(parsed.cases.size(), 2u);
                int expected = 0;
                ASSERT_TRUE(parseInt32(c.count, expected));
                EXPECT_EQ(parsed.cases[1].cases, expected);
                EXPECT_EQ(parsed.cases[1].date, c.date);
            } catch (const DataUpdateError &error) {
                // Stops here when no error was expected, because the next check reads the
                // optional's value.
                ASSERT_TRUE(c.error) << "error for " << line << ": " << error.what();
                EXPECT_EQ(error.kind(), *c.error);
                EXPECT_EQ(error.value(), c.value);
                EXPECT_NE(std::string(error.what()).find('"' + c.value + '"'), std::string::npos) << error.what();
            }
            try {
                parseCasesLine(line, rows, dates);
                EXPECT_FALSE(c.error);
                EXPECT_EQ(rows.rows.size(), rowsBefore + 1);
            } catch (const DataUpdateError &error) {
                // Comparing two optionals also covers an error where none was expected: the empty
                // one is unequal to any kind, and nothing is dereferenced.
                EXPECT_EQ(std::optional(error.kind()), c.error);
                EXPECT_EQ(error.value(), c.value);
                EXPECT_EQ(rows.rows.size(), rowsBefore);
                EXPECT_EQ(rows.values.size(), valuesBefore);
            }
        }
    }

    // A row without values needs a good date too.
    EXPECT_NO_THROW(parseCasesLine("2021-08-01,A,E1,\"[]\"", kLatest));
    try {
        parseCasesLine("9999-12-31,A,E1,\"[]\"", kLatest);
        ADD_FAILURE() << "no error for a row without values";
    } catch (const DataUpdateError &error) {
        EXPECT_EQ(error.kind(), Kind::UnexpectedDate);
    }
}

// The message of a bad value names its line once the page has set it, and shortens a long value.
TEST(DataUpdateError, BadValueMessages)
{
    // Without a line number the message speaks of "A row of the page". setLine() changes the text
    // that what() gives from then on, which lets a caller that knows the position add it to an
    // error raised for a single row.
    auto error = DataUpdateError::unexpectedDate("2021-02-30");
    EXPECT_EQ(std::string(error.what()),
              "A row of the page has the date \"2021-02-30\", which is not a calendar date in the form yyyy-MM-dd up "
              "to tomorrow (DataUpdateError.unexpectedDate)");
    error.setLine(1027);
    EXPECT_EQ(error.line(), 1027u);
    EXPECT_EQ(std::string(error.what()),
              "Line 1027 of the page has the date \"2021-02-30\", which is not a calendar date in the form "
              "yyyy-MM-dd up to tomorrow (DataUpdateError.unexpectedDate)");
    EXPECT_EQ(std::string(DataUpdateError::unexpectedCount("-5", 3).what()),
              "Line 3 of the page has the case count \"-5\", which is not a whole number from 0 to 2147483647 "
              "(DataUpdateError.unexpectedCount)");
    // Forty characters are quoted, the rest elided; a character is never cut in half.
    const std::string long_ = std::string(39, '7') + "\xC3\xA9" + "tail";
    const std::string message = DataUpdateError::unexpectedCount(long_, 2).what();
    EXPECT_NE(message.find('"' + std::string(39, '7') + "\xC3\xA9\u2026\""), std::string::npos) << message;
    EXPECT_EQ(message.find("tail"), std::string::npos);
    // Equal by kind, as the other kinds.
    EXPECT_EQ(DataUpdateError::unexpectedCount("1x"), DataUpdateError::unexpectedCount("2y", 5));
    EXPECT_FALSE(DataUpdateError::unexpectedCount("1x") == DataUpdateError::unexpectedDate("1x"));
}

// The calendar check against the standard library's calendar, over every month and day number
// around the edges of a few telling years.
TEST(IsCalendarDate, AgreesWithTheStandardCalendar)
{
    // 100, 1900 and 2100 divide by 100 but not by 400 and have no leap day, while 2000 and 2400
    // have one. Year 0 is left out because the standard calendar accepts it and isCalendarDate
    // does not; it is checked in the list below.
    for (const int year : {1, 4, 100, 1900, 1999, 2000, 2020, 2021, 2100, 2400, 9999}) {
        for (unsigned month = 0; month <= 13; ++month) {
            for (unsigned day = 0; day <= 32; ++day) {
                char text[16];
                std::snprintf(text, sizeof text, "%04d-%02u-%02u", year, month, day);
                // Building a date from month 0 or 13 or day 0 or 32 is allowed; ok() then says
                // that it is not real.
                const bool real = std::chrono::year_month_day(std::chrono::year(year), std::chrono::month(month),
                                                              std::chrono::day(day))
                                      .ok();
                EXPECT_EQ(isCalendarDate(text), real) << text;
            }
        }
    }
    // These are forms that the loop above cannot print: wrong lengths, a sign, another separator,
    // and digits outside ASCII such as a superscript one and a full-width two. Only ASCII digits
    // in the exact ten-byte form count.
    for (const char *text :
         {"0000-01-01", "2021-1-01", "2021-01-1", "2021-01-011", "+021-01-01", "2021_01-01", "2021-01-0\xC2\xB9",
          "\xEF\xBC\x92"
          "021-01-01",
          ""})
        EXPECT_FALSE(isCalendarDate(text)) << text;
}

TEST(CaseDates, AcceptsUpToTheLatestDateAndRemembersTheLastOne)
{
    // The latest date has to be a real date itself, since every later check compares against it.
    EXPECT_THROW(CaseDates("2021-02-30"), std::invalid_argument);
    EXPECT_THROW(CaseDates(""), std::invalid_argument);
    CaseDates dates("2021-08-02");
    EXPECT_EQ(dates.latest(), "2021-08-02");
    EXPECT_FALSE(dates.accepts("")); // before any date was accepted
    // Asking twice in a row covers the remembered date, and the change to 2021-08-02 covers its
    // replacement. The refused texts include one character more and one less than an accepted
    // date, so a match of the beginning is not enough. The second round starts with 2020-12-31
    // remembered.
    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(dates.accepts("2021-08-01"));
        EXPECT_TRUE(dates.accepts("2021-08-01"));
        EXPECT_TRUE(dates.accepts("2021-08-02"));
        EXPECT_FALSE(dates.accepts("2021-08-03"));
        EXPECT_FALSE(dates.accepts("2021-08-01x"));
        EXPECT_FALSE(dates.accepts("2021-08-0"));
        EXPECT_TRUE(dates.accepts("2020-12-31"));
    }
}

// Every row the sample world writes parses back into the world's own numbers.
TEST(ParseCasesLine, AgreesWithTheSampleWorld)
{
    using tessaly::sampleservice::World;
    // The dates run across a new year. The last of them is passed as the latest date, so no row is
    // refused for lying in the future.
    const World world({.seed = 11, .firstDate = "2020-12-25", .lastDate = "2021-01-05", .areaCount = 12});
    for (std::size_t area = 0; area < world.areas().size(); ++area) {
        for (std::size_t date = 0; date < world.dates().size(); ++date) {
            const auto parsed = parseCasesLine(world.row(area, date), world.dates().back());
            // The row quotes a name that holds a comma, while the world holds it without quotes,
            // so this also checks that the quotes are removed.
            EXPECT_EQ(parsed.area, (AreaCodeName{world.areas()[area].code, world.areas()[area].name}));
            const auto &values = parsed.cases;
            ASSERT_EQ(values.size(), World::caseLabels().size());
            for (std::size_t i = 0; i < values.size(); ++i) {
                EXPECT_EQ(values[i].age, World::caseLabels()[i]);
                EXPECT_EQ(values[i].cases, world.cases(area, date, values[i].age));
                EXPECT_EQ(values[i].date, world.dates()[date]);
                EXPECT_EQ(values[i].areaCode, world.areas()[area].code);
            }
        }
    }
}

// The parser against a plain reading of the row rules (split the fields, check the date, cut the
// column at "{", skip characters, find the apostrophe and the comma, check the count) on many
// generated rows, good and bad. The result is the row, or the kind of error it must fail with.
std::variant<CasesLine, DataUpdateError::Kind> referenceParse(std::string_view line)
{
    using Kind = DataUpdateError::Kind;
    // Skipping characters, read through Qt's decoder: the text as code points, the first `count`
    // of them left out, the rest written back as UTF-8.
    const auto drop = [](std::string_view text, std::size_t count) {
        // Counting has to be by character and not by byte: "\xC3\xA9" is two bytes but one of the
        // skipped characters. Going through Qt keeps this reading independent of the parser's own
        // decoding.
        const QList<uint> points = QString::fromUtf8(text.data(), qsizetype(text.size())).toUcs4();
        // Skipping more characters than there are leaves an empty text, in which the searches that
        // follow find nothing.
        const qsizetype from = std::min(qsizetype(count), points.size());
        return QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData()) + from, points.size() - from)
            .toStdString();
    };
    const auto fields = splitFields(line);
    // The order of the checks decides which kind is reported when several things are wrong: first
    // the number of fields, then the date, then the elements from left to right.
    if (fields.size() < 4)
        return Kind::UnexpectedValueCount;
    // Static, so that the pattern is compiled once and not for each of the generated rows.
    static const std::regex datePattern("([0-9]{4})-([0-9]{2})-([0-9]{2})");
    const std::string date(fields[0]);
    std::smatch parts;
    // The pattern must match first: it makes the stoi calls valid, and it fixes the width, so that
    // comparing the texts puts the dates in calendar order. Year 0000 needs its own test because
    // the standard calendar accepts it.
    if (!std::regex_match(date, parts, datePattern) || parts[1] == "0000" || date > kLatest ||
        !std::chrono::year_month_day(std::chrono::year(std::stoi(parts[1])),
                                     std::chrono::month(unsigned(std::stoi(parts[2]))),
                                     std::chrono::day(unsigned(std::stoi(parts[3]))))
             .ok())
        return Kind::UnexpectedDate;
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    // The limit includes the size itself. There find() has nothing left, the brace position equals
    // the start, no piece is added, and the next start ends the loop.
    while (start <= fields[3].size()) {
        const std::size_t brace = std::min(fields[3].find('{', start), fields[3].size());
        // Empty pieces are dropped: "{{{" gives none, and "x{" gives just "x".
        if (brace > start)
            pieces.push_back(fields[3].substr(start, brace - start));
        start = brace + 1;
    }
    CasesLine out{{std::string(fields[2]), unquoteName(fields[1])}, {}};
    // The first piece kept is skipped, as it is normally the text "[ before the first brace. If
    // the column starts with a brace, its first element is that piece and is skipped too: "{a{b"
    // reads only "b".
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        // The 8 characters are those of 'age': ' up to the start of the label. They are counted
        // and not compared, so other text of the same length is skipped as well.
        const auto rest = drop(pieces[i], 8);
        const auto apostrophe = rest.find('\'');
        if (apostrophe == std::string_view::npos)
            return Kind::UnexpectedValueCount;
        // Starts at the apostrophe that closes the label, so the 12 characters are ', 'cases':
        // with the space after the colon. For '00_04', 'cases': 3, the text left starts with "3,",
        // and the comma ends the count.
        const auto after = drop(rest.substr(apostrophe), 12);
        const auto comma = after.find(',');
        if (comma == std::string_view::npos)
            return Kind::UnexpectedValueCount;
        int count = 0;
        // An empty count, one out of range and a negative one all give the same kind.
        if (!parseInt32(after.substr(0, comma), count) || count < 0)
            return Kind::UnexpectedCount;
        out.cases.push_back(
            {std::string(rest.substr(0, apostrophe)), std::string(fields[2]), count, std::string(fields[0])});
    }
    return out;
}

TEST(ParseCasesLine, AgreesWithAPlainReadingOnGeneratedRows)
{
    // Whole fragments such as "'age': '" are among the atoms so that some random rows get as far
    // as a count. The two-byte letter shifts bytes against characters, and 2147483648 is one past
    // the largest count.
    const std::vector<std::string> atoms = {
        "{", "}", "'",        ",",        "\"",           "+",          "-", "0", "7", "9",
        " ", "a", "\xC3\xA9", "'age': '", "', 'cases': ", "2147483648", ", "};
    // The prefixes take rows past the early checks or make them fail there: no fields yet, a date
    // that is none, and 2021-08-03, one day after kLatest. Two of them already hold a complete
    // element.
    const std::vector<std::string> prefixes = {"",
                                               "2021-08-01,A,E1,",
                                               "2021-08-01,\"B, C\",E2,\"[",
                                               "2021-07-31,n,c,{",
                                               "d,n,c,{",
                                               "2021-08-02,\"n\"\"x\",c,\"[{'age': '00_04', 'cases': 1, ",
                                               "2021-08-03,n,c,\"[{'age': '00_04', 'cases': 1, "};
    // With a fixed seed each run makes the same rows, so a row printed in a failure can be had
    // again.
    std::uint32_t seed = 12345;
    const auto random = [&](std::uint32_t n) {
        // Unsigned arithmetic wraps at 2^32, which the generator relies on. The low 8 bits are
        // shifted out because in a generator of this kind they repeat after a short period.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    CaseRows rows;
    CaseDates dates(kLatest);
    for (int round = 0; round < 20000; ++round) {
        std::string line = prefixes[random(std::uint32_t(prefixes.size()))];
        const std::uint32_t length = random(24);
        for (std::uint32_t i = 0; i < length; ++i)
            line += atoms[random(std::uint32_t(atoms.size()))];
        const auto expected = referenceParse(line);
        // Null when the plain reading gave an error kind, so the pointer tells which of the two
        // outcomes the parser must have.
        const auto *expectedRow = std::get_if<CasesLine>(&expected);
        try {
            const auto values = parseCasesLine(line, kLatest);
            EXPECT_TRUE(expectedRow) << "no error for \"" << line << "\"";
            if (expectedRow) {
                EXPECT_EQ(values, *expectedRow) << line;
            }
        } catch (const DataUpdateError &error) {
            EXPECT_FALSE(expectedRow) << "error for \"" << line << "\"";
            if (!expectedRow) {
                EXPECT_EQ(error.kind(), std::get<DataUpdateError::Kind>(expected)) << line;
            }
        }
        // The batch form keeps the rows it had before a failing one.
        const std::size_t before = rows.values.size();
        try {
            // The batch form gets the same line and keeps its remembered date across all rounds,
            // so rows with good and bad dates follow each other in one CaseDates.
            parseCasesLine(line, rows, dates);
        } catch (const DataUpdateError &) {
            EXPECT_EQ(rows.values.size(), before) << line;
        }
        // Clearing only every 64th round lets failing rows meet a batch that already has content,
        // while the batch stays small over the 20000 rounds.
        if (round % 64 == 0)
            rows.clear();
    }
}

} // namespace
