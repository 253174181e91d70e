// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/numberformat.h"

#include <QLocale>

#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>

namespace tessaly::ui {

namespace number = icu::number;

// Writes numbers as display text through ICU. The constructor builds the formatter once, and
// copies share it as an immutable object. string() returns nothing for a value it cannot write,
// which operator() turns into "-". The process-wide formats take the default QLocale at their
// first call, so that default has to be set before then.
struct NumberFormat::Impl {
    Style style;
    number::LocalizedNumberFormatter formatter;
};

namespace {

number::LocalizedNumberFormatter makeFormatter(NumberFormat::Style style, const std::string &locale)
{
    std::string id = locale;
    // ICU's own ids separate their parts with underscores, so "de-DE" becomes "de_DE".
    std::replace(id.begin(), id.end(), '-', '_');
    const icu::Locale icuLocale(id.c_str());
    auto base = number::NumberFormatter::with()
                    .roundingMode(UNUM_ROUND_HALFEVEN)
                    // A negative value that rounds to zero is written without its minus sign: "-0"
                    // would read as a fall where there is none to show.
                    .sign(UNUM_SIGN_NEGATIVE);
    switch (style) {
    case NumberFormat::Style::WholeNumber:
        // Half-even rounding sends ties to the even neighbour: 2.5 becomes "2" and 3.5 becomes
        // "4".
        return base.precision(number::Precision::integer()).grouping(UNUM_GROUPING_OFF).locale(icuLocale);
    case NumberFormat::Style::Percent:
        // The percent unit only adds the sign, so the scale has to multiply by 100: 0.123 reads as
        // 12.3 percent.
        return base.unit(icu::NoUnit::percent())
            .scale(number::Scale::powerOfTen(2))
            .precision(number::Precision::fixedFraction(1))
            .grouping(UNUM_GROUPING_AUTO)
            .locale(icuLocale);
    }
    return base.locale(icuLocale);
}

} // namespace

NumberFormat::NumberFormat(Style style, const std::string &locale)
    : m_impl(std::make_shared<const Impl>(Impl{style, makeFormatter(style, locale)}))
{
}

NumberFormat::Style NumberFormat::style() const
{
    return m_impl->style;
}

std::optional<std::string> NumberFormat::string(double value) const
{
    // NaN is caught here because ICU would otherwise write it out as text instead of failing.
    if (std::isnan(value))
        return std::nullopt;
    // Growth after a week without cases is +infinity; it reads as the symbol alone.
    if (std::isinf(value))
        return value > 0 ? std::string("∞") : std::string("-∞");
    // One status runs through both ICU calls, so a failure in either ends in no text.
    UErrorCode status = U_ZERO_ERROR;
    const number::FormattedNumber formatted = m_impl->formatter.formatDouble(value, status);
    if (U_FAILURE(status))
        return std::nullopt;
    const icu::UnicodeString text = formatted.toString(status);
    if (U_FAILURE(status) || text.isEmpty())
        return std::nullopt;
    std::string out;
    text.toUTF8String(out);
    return out;
}

std::string NumberFormat::operator()(double value) const
{
    return string(value).value_or("-");
}

std::string icuLocaleId(const QLocale &locale)
{
    if (locale.language() == QLocale::C)
        return "en";
    return locale.bcp47Name().toStdString();
}

const NumberFormat &wholeNumberFormat()
{
    // Built once, even if several threads make the first call together; a later change of the
    // default locale does not reach it.
    static const NumberFormat format(NumberFormat::Style::WholeNumber, icuLocaleId(QLocale()));
    return format;
}

const NumberFormat &percentFormat()
{
    static const NumberFormat format(NumberFormat::Style::Percent, icuLocaleId(QLocale()));
    return format;
}

const NumberFormat &progressCountFormat()
{
    static const NumberFormat format(NumberFormat::Style::WholeNumber, icuLocaleId(QLocale()));
    return format;
}

QString countText(long long value)
{
    return QString::number(value);
}

QString rateText(const std::optional<double> &rate)
{
    if (!rate)
        return QStringLiteral("-");
    return wholeNumberFormat().text(*rate);
}

QString growthText(const std::optional<double> &growth)
{
    // Growth is a fraction: 0.125 becomes 12.5 and, with ties to even, "12%". A fall of 0.004
    // reads "0%", infinite growth "∞%" and an absent one "-%".
    const QString number = growth ? wholeNumberFormat().text(*growth * 100.0) : QStringLiteral("-");
    return number + QLatin1Char('%');
}

} // namespace tessaly::ui
