// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/numberformat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using tessaly::ui::NumberFormat;

namespace {

// Checks how numbers become display text: whole numbers, percentages and plain counts. Tables of
// value and expected text go through one helper, which asks each format twice, once through
// string(), whose result may be empty, and once through the call operator, which puts "-" in place
// of an empty result. Tests that vary the locale or look at part of the text call the format
// directly. Each test builds its own format, so no state passes between them.
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

struct FormatCase {
    const char *name;
    double value;
    const char *text; // nullptr: the format cannot write the value
};

// Stops at the first value that unexpectedly has no text, because ASSERT_TRUE returns from this
// function; the other mismatches are recorded and the loop goes on. It must return void for
// ASSERT_TRUE to compile.
void expectCases(const NumberFormat &format, std::initializer_list<FormatCase> cases)
{
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto text = format.string(c.value);
        if (c.text) {
            // Has to be fatal: the next line dereferences the optional, which is undefined when it
            // is empty.
            ASSERT_TRUE(text.has_value()) << "value " << c.value;
            EXPECT_EQ(*text, c.text) << "value " << c.value;
            EXPECT_EQ(format(c.value), c.text);
        } else {
            EXPECT_FALSE(text.has_value()) << "value " << c.value << " gave " << text.value_or("");
            EXPECT_EQ(format(c.value), "-");
        }
    }
}

} // namespace

// Ties go to the even neighbour, so 12.5 gives 12 and 13.5 gives 14. A result of zero carries no
// minus sign, whether it comes from -0.4 or -0.0.
TEST(WholeNumberFormat, RoundsHalfToEvenWithoutGrouping)
{
    const NumberFormat format(NumberFormat::Style::WholeNumber, "en_GB");
    expectCases(format, {
                            {"tie down to even", 12.5, "12"},
                            {"tie up to even", 13.5, "14"},
                            {"half of one", 0.5, "0"},
                            {"one and a half", 1.5, "2"},
                            {"just below a whole", 55.99999999999999, "56"},
                            {"thousands have no separator", 1234567.0, "1234567"},
                            {"negative", -50.0, "-50"},
                            {"negative tie", -2.5, "-2"},
                            {"negative that rounds to zero", -0.4, "0"},
                            {"negative zero", -0.0, "0"},
                            {"zero", 0.0, "0"},
                            {"int32 max", 2147483647.0, "2147483647"},
                            {"beyond int32", 2147483648.0, "2147483648"},
                            {"positive infinity", inf, "∞"},
                            {"negative infinity", -inf, "-∞"},
                            {"not a number", notANumber, nullptr},
                        });
}

TEST(WholeNumberFormat, IgnoresTheLocaleGrouping)
{
    for (const char *locale : {"en_US", "de_DE", "fr_FR", "C"}) {
        SCOPED_TRACE(locale);
        const NumberFormat format(NumberFormat::Style::WholeNumber, locale);
        EXPECT_EQ(format(1234567.0), "1234567");
        EXPECT_EQ(format(12.5), "12");
    }
}

// The value is a fraction, and rounding applies after scaling by 100: 0.0025 is 0.25%, a tie that
// goes to the even digit, 0.2%. Infinity is written without a percent sign.
TEST(PercentFormat, EnglishPercentWithOneFractionDigit)
{
    const NumberFormat format(NumberFormat::Style::Percent, "en_GB");
    expectCases(format, {
                            {"growth of an eighth", 0.125, "12.5%"},
                            {"share of the population", 0.013, "1.3%"},
                            {"a half", 0.5, "50.0%"},
                            {"zero keeps its fraction digit", 0.0, "0.0%"},
                            {"negative", -0.123, "-12.3%"},
                            {"tie down to even", 0.0025, "0.2%"},
                            {"tie up to even", 0.0035, "0.4%"},
                            {"tiny negative rounds to zero", -0.0001, "0.0%"},
                            {"grouping in the thousands", 123.456, "12,345.6%"},
                            {"positive infinity", inf, "∞"},
                            {"not a number", notANumber, nullptr},
                        });
}

TEST(PercentFormat, FollowsTheLocaleStyle)
{
    const NumberFormat german(NumberFormat::Style::Percent, "de_DE");
    // German writes a decimal comma, a dot for thousands and a (non-breaking) space before "%".
    const std::string text = german(123.456);
    // 123.456 scales to 12345.6, whose German digits and separators fill exactly eight single-byte
    // characters. Comparing only those leaves the kind of space before the sign open.
    EXPECT_EQ(text.substr(0, 8), "12.345,6") << text;
    EXPECT_NE(text.find('%'), std::string::npos) << text;
}

TEST(CountText, PlainDecimalIntegers)
{
    EXPECT_EQ(tessaly::ui::countText(1234), "1234");
    EXPECT_EQ(tessaly::ui::countText(-7), "-7");
    EXPECT_EQ(tessaly::ui::countText(2147483647), "2147483647");
}
