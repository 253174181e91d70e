// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <string>

class QLocale;

namespace tessaly::ui {

// A number-to-text format built once and then used from any thread. Positive infinity is
// written "∞", negative infinity "-∞"; NaN cannot be written.
class NumberFormat {
public:
    enum class Style {
        // No fraction digits, ties to even, no grouping; a value that rounds to zero is "0".
        WholeNumber,
        // The locale's percent style (value × 100 and its percent sign), exactly one fraction
        // digit, ties to even, the locale's grouping.
        Percent,
    };

    // `locale` is an ICU/BCP 47 locale id such as "en_GB" or "de-DE".
    NumberFormat(Style style, const std::string &locale);

    Style style() const;
    // The text of `value`, or nothing when the format cannot write it.
    std::optional<std::string> string(double value) const;
    // The text of `value`, or "-" when the format cannot write it.
    std::string operator()(double value) const;
    QString text(double value) const { return QString::fromStdString((*this)(value)); }

private:
    struct Impl;
    std::shared_ptr<const Impl> m_impl;
};

// The ICU locale id for a Qt locale; the "C" locale maps to English.
std::string icuLocaleId(const QLocale &locale);

// Process-wide formats in the user's locale, made on first use.
const NumberFormat &wholeNumberFormat();
const NumberFormat &percentFormat();
// The progress bar's count format: whole numbers, ties to even, no grouping.
const NumberFormat &progressCountFormat();

// A weekly rate per 100,000 as the app shows it: a whole number, or "-" without one.
QString rateText(const std::optional<double> &rate);
// A growth as the app shows it: the growth × 100 as a whole number, or "-", then "%".
QString growthText(const std::optional<double> &growth);

// The plain decimal text of a 32-bit count: no grouping, a leading minus when negative.
QString countText(long long value);

} // namespace tessaly::ui
