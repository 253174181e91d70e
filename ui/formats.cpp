#include "ui/formats.h"

#include "ui/numberformat.h"

namespace tessaly::ui {

QString progressLabel(double numerator, double denominator)
{
    return progressCountFormat().text(numerator) + QStringLiteral(" of ") + progressCountFormat().text(denominator);
}

QString Formats::wholeNumber(double value) const
{
    return wholeNumberFormat().text(value);
}

QString Formats::percent(double value) const
{
    return percentFormat().text(value);
}

} // namespace tessaly::ui
