#include "ui/serieschart.h"

#include "ui/arealistmodel.h"
#include "ui/numberformat.h"

#include <QDate>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace tessaly::ui {

namespace {

const std::vector<series::DateCaseValue> &emptyDays()
{
    static const std::vector<series::DateCaseValue> empty;
    return empty;
}

bool finiteRate(const series::DateCaseValue &day)
{
    return day.lastWeekCaseRate && std::isfinite(*day.lastWeekCaseRate);
}

// An axis label: whole numbers when the step is whole, else as many decimals as the step needs.
QString axisText(double value, double step)
{
    const int decimals = step >= 1 ? 0 : std::min(3, int(std::ceil(-std::log10(step))));
    return QString::number(value, 'f', decimals);
}

QVariantList variants(const QList<ChartTick> &ticks)
{
    QVariantList out;
    out.reserve(ticks.size());
    for (const ChartTick &tick : ticks)
        out.append(QVariant::fromValue(tick));
    return out;
}

} // namespace

ChartSeries::ChartSeries(std::vector<series::DateCaseValue> days)
    : m_days(std::make_shared<const std::vector<series::DateCaseValue>>(std::move(days)))
{
}

const std::vector<series::DateCaseValue> &ChartSeries::days() const
{
    return m_days ? *m_days : emptyDays();
}

QList<ChartTick> valueTicks(const ValueScale &scale, double height)
{
    QList<ChartTick> ticks;
    for (int k = 0; k <= 4; ++k) {
        const double value = k * scale.step;
        ticks.append(ChartTick{height - value / scale.top() * height, axisText(value, scale.step)});
    }
    return ticks;
}

ValueScale valueScale(double maximum)
{
    if (!(maximum > 0) || !std::isfinite(maximum))
        return ValueScale{1};
    const double raw = maximum / 4;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (double factor : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        if (factor * magnitude >= raw)
            return ValueScale{factor * magnitude};
    }
    return ValueScale{10 * magnitude};
}

QList<ChartTick> dateTicks(const std::vector<series::DateCaseValue> &days, int first, int count, double slotWidth,
                           double minimumSpacing)
{
    QList<ChartTick> ticks;
    if (count <= 0 || slotWidth <= 0)
        return ticks;
    const QLocale locale;
    const bool weekly = slotWidth * 7 >= minimumSpacing;
    int stride = 12;
    for (int months : {1, 2, 3, 6, 12}) {
        if (slotWidth * 30.4 * months >= minimumSpacing) {
            stride = months;
            break;
        }
    }
    QDate previous;
    for (int i = first; i < first + count; ++i) {
        const QDate date = QDate::fromString(QString::fromStdString(days[std::size_t(i)].date), Qt::ISODate);
        if (!date.isValid())
            continue;
        bool marked = false;
        QString label;
        if (weekly) {
            marked = date.dayOfWeek() == Qt::Monday || (previous.isValid() && previous.daysTo(date) > 7);
            label = locale.toString(date, QStringLiteral("d MMM"));
        } else {
            const bool monthStart = previous.isValid() ? previous.month() != date.month() : date.day() == 1;
            marked = monthStart && (date.year() * 12 + date.month() - 1) % stride == 0;
            label = locale.toString(date, QStringLiteral("MMM yyyy"));
        }
        if (marked)
            ticks.append(ChartTick{(i - first + 0.5) * slotWidth, label});
        previous = date;
    }
    return ticks;
}

SeriesChart::SeriesChart(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setFlag(ItemHasContents);
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::LeftButton);
    setActiveFocusOnTab(true);
}

void SeriesChart::setSeries(const ChartSeries &series)
{
    if (series == m_series)
        return;
    const int oldCount = m_series.count();
    const bool atEnd = oldCount == 0 || m_first + shownCount() >= oldCount;
    const bool currentAtEnd = m_current >= 0 && m_current == oldCount - 1;
    m_series = series;
    const int shown = shownCount();
    m_first = atEnd ? count() - shown : std::clamp(m_first, 0, std::max(0, count() - shown));
    if (currentAtEnd || m_current >= count())
        m_current = count() - 1;
    Q_EMIT seriesChanged();
    updateView();
    Q_EMIT currentChanged();
}

void SeriesChart::setWindowDays(int days)
{
    days = std::max(0, days);
    if (days == m_windowDays)
        return;
    // The window keeps its last day where it was, so "the last 90 days" stay the last ones.
    const int end = m_first + shownCount();
    m_windowDays = days;
    m_first = std::clamp(end - shownCount(), 0, std::max(0, count() - shownCount()));
    if (m_current >= 0 && (m_current < m_first || m_current >= m_first + shownCount()))
        m_current = -1;
    updateView();
    Q_EMIT currentChanged();
}

void SeriesChart::setFirstShown(int first)
{
    first = std::clamp(first, 0, std::max(0, count() - shownCount()));
    if (first == m_first)
        return;
    m_first = first;
    updateView();
    Q_EMIT currentChanged();
}

int SeriesChart::shownCount() const
{
    return m_windowDays > 0 ? std::min(m_windowDays, count()) : count();
}

void SeriesChart::setCurrentIndex(int index)
{
    index = count() == 0 ? -1 : std::clamp(index, -1, count() - 1);
    if (index == m_current)
        return;
    m_current = index;
    if (index >= 0 && index < m_first)
        setFirstShown(index);
    else if (index >= m_first + shownCount())
        setFirstShown(index - shownCount() + 1);
    update();
    Q_EMIT currentChanged();
}

double SeriesChart::slotWidth() const
{
    const int shown = shownCount();
    return shown > 0 ? width() / shown : 0;
}

int SeriesChart::indexAt(double x) const
{
    const double slot = slotWidth();
    if (slot <= 0 || x < 0 || x >= width())
        return -1;
    return std::min(count() - 1, m_first + int(x / slot));
}

const series::DateCaseValue *SeriesChart::currentDay() const
{
    if (m_current < 0 || m_current >= count())
        return nullptr;
    return &m_series.days()[std::size_t(m_current)];
}

double SeriesChart::currentX() const
{
    return m_current < 0 ? -1 : (m_current - m_first + 0.5) * slotWidth();
}

QString SeriesChart::currentDate() const
{
    const auto *day = currentDay();
    return day ? QString::fromStdString(day->date) : QString();
}

QString SeriesChart::currentCases() const
{
    const auto *day = currentDay();
    return day ? countText(day->cases) : QString();
}

QString SeriesChart::currentWeekCases() const
{
    const auto *day = currentDay();
    return day ? countText(day->lastWeekCases) : QString();
}

QString SeriesChart::currentRate() const
{
    const auto *day = currentDay();
    return day ? rateText(day->lastWeekCaseRate) : QString();
}

QVariantList SeriesChart::dateTickList() const
{
    return variants(m_dateTicks);
}

QVariantList SeriesChart::caseTickList() const
{
    return variants(valueTicks(m_caseScale, height()));
}

QVariantList SeriesChart::rateTickList() const
{
    return m_rateScale ? variants(valueTicks(*m_rateScale, height())) : QVariantList();
}

void SeriesChart::setBarColor(const QColor &color)
{
    if (color == m_barColor)
        return;
    m_barColor = color;
    update();
    Q_EMIT colorsChanged();
}

void SeriesChart::setLineColor(const QColor &color)
{
    if (color == m_lineColor)
        return;
    m_lineColor = color;
    update();
    Q_EMIT colorsChanged();
}

void SeriesChart::setGridColor(const QColor &color)
{
    if (color == m_gridColor)
        return;
    m_gridColor = color;
    update();
    Q_EMIT colorsChanged();
}

void SeriesChart::setCursorColor(const QColor &color)
{
    if (color == m_cursorColor)
        return;
    m_cursorColor = color;
    update();
    Q_EMIT colorsChanged();
}

void SeriesChart::updateView()
{
    const auto &days = m_series.days();
    const int shown = shownCount();
    double maxCases = 0;
    std::optional<double> maxRate;
    for (int i = m_first; i < m_first + shown; ++i) {
        const auto &day = days[std::size_t(i)];
        maxCases = std::max(maxCases, double(day.cases));
        if (finiteRate(day))
            maxRate = std::max(maxRate.value_or(0.0), *day.lastWeekCaseRate);
    }
    m_caseScale = valueScale(maxCases);
    m_rateScale = maxRate ? std::optional(valueScale(*maxRate)) : std::nullopt;
    m_dateTicks = dateTicks(days, m_first, shown, slotWidth(), 90);
    update();
    Q_EMIT viewChanged();
}

void SeriesChart::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        updateView();
        Q_EMIT currentChanged();
    }
}

void SeriesChart::paint(QPainter *painter)
{
    const auto &days = m_series.days();
    const int shown = shownCount();
    const double w = width();
    const double h = height();
    const double slot = slotWidth();

    // Grid: the five value levels, on whole pixels.
    painter->setPen(QPen(m_gridColor, 1));
    for (int k = 0; k <= 4; ++k) {
        const double y = std::round(h - k * h / 4) + (k == 0 ? -0.5 : 0.5);
        painter->drawLine(QPointF(0, y), QPointF(w, y));
    }

    // Bars: the daily cases, a gap between bars when there is room for one.
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_barColor);
    const double gap = slot >= 4 ? std::max(1.0, slot * 0.2) : 0.0;
    for (int i = 0; i < shown; ++i) {
        const double cases = std::max(0, days[std::size_t(m_first + i)].cases);
        if (cases <= 0)
            continue;
        const double top = h - cases / m_caseScale.top() * h;
        painter->drawRect(QRectF(QPointF(i * slot + gap / 2, top), QPointF((i + 1) * slot - gap / 2, h)));
    }

    // Line: the seven-day rate through the middle of each day, broken where a day has no rate.
    if (m_rateScale) {
        QPainterPath path;
        bool drawing = false;
        for (int i = 0; i < shown; ++i) {
            const auto &day = days[std::size_t(m_first + i)];
            if (!finiteRate(day)) {
                drawing = false;
                continue;
            }
            const QPointF point((i + 0.5) * slot, h - *day.lastWeekCaseRate / m_rateScale->top() * h);
            if (drawing)
                path.lineTo(point);
            else
                path.moveTo(point);
            drawing = true;
        }
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(m_lineColor, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->drawPath(path);
        painter->setRenderHint(QPainter::Antialiasing, false);
    }

    // Cursor: a vertical line through the current day.
    if (m_current >= m_first && m_current < m_first + shown) {
        const double x = std::floor((m_current - m_first + 0.5) * slot) + 0.5;
        painter->setPen(QPen(m_cursorColor, 1));
        painter->drawLine(QPointF(x, 0), QPointF(x, h));
    }
}

void SeriesChart::scrollBy(int days)
{
    setFirstShown(m_first + days);
}

void SeriesChart::keyPressEvent(QKeyEvent *event)
{
    if (count() == 0) {
        event->ignore();
        return;
    }
    const int start = m_current >= 0 ? m_current : m_first + shownCount() - 1;
    int target = -2;
    switch (event->key()) {
    case Qt::Key_Left:
        target = m_current >= 0 ? start - 1 : start;
        break;
    case Qt::Key_Right:
        target = m_current >= 0 ? start + 1 : start;
        break;
    case Qt::Key_PageUp:
        target = start - std::max(1, shownCount() - 1);
        break;
    case Qt::Key_PageDown:
        target = start + std::max(1, shownCount() - 1);
        break;
    case Qt::Key_Home:
        target = 0;
        break;
    case Qt::Key_End:
        target = count() - 1;
        break;
    case Qt::Key_Escape:
        if (m_current >= 0) {
            setCurrentIndex(-1);
            return;
        }
        break;
    default:
        break;
    }
    if (target == -2) {
        event->ignore();
        return;
    }
    setCurrentIndex(std::clamp(target, 0, count() - 1));
}

void SeriesChart::hoverMoveEvent(QHoverEvent *event)
{
    if (!m_dragging) {
        const int index = indexAt(event->position().x());
        if (index >= 0)
            setCurrentIndex(index);
    }
}

void SeriesChart::hoverLeaveEvent(QHoverEvent *)
{
    // A day chosen with the keys stays; one picked by the pointer goes with the pointer.
    if (!hasActiveFocus())
        setCurrentIndex(-1);
}

void SeriesChart::mousePressEvent(QMouseEvent *event)
{
    forceActiveFocus(Qt::MouseFocusReason);
    m_dragging = true;
    m_dragX = event->position().x();
    m_dragFirst = m_first;
    setKeepMouseGrab(true);
    event->accept();
}

void SeriesChart::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    const double slot = slotWidth();
    if (slot > 0)
        setFirstShown(m_dragFirst - int(std::round((event->position().x() - m_dragX) / slot)));
}

void SeriesChart::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    setKeepMouseGrab(false);
    const int index = indexAt(event->position().x());
    if (index >= 0)
        setCurrentIndex(index);
}

void SeriesChart::wheelEvent(QWheelEvent *event)
{
    const QPoint delta = event->angleDelta();
    const int notches = delta.x() != 0 ? delta.x() : delta.y();
    if (shownCount() >= count() || notches == 0) {
        event->ignore();
        return;
    }
    // A notch (120) moves a tenth of the window; towards the past when the wheel turns up.
    m_wheelRest += -notches / 120.0 * std::max(1, shownCount() / 10);
    const int days = int(m_wheelRest);
    m_wheelRest -= days;
    scrollBy(days);
    event->accept();
}

} // namespace tessaly::ui
