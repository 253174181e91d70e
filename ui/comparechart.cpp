#include "ui/comparechart.h"

#include "ui/arealistmodel.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <map>

namespace tessaly::ui {

namespace {

const CompareData &emptyData()
{
    static const CompareData empty;
    return empty;
}

bool finite(const std::optional<double> &rate)
{
    return rate && std::isfinite(*rate);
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

CompareData makeCompareData(const series::Comparison &comparison)
{
    CompareData data;
    // Dates as text sort in date order.
    std::map<std::string, std::size_t> slotOf;
    for (const auto &compared : comparison.areas)
        for (const auto &day : compared.series)
            slotOf.emplace(day.date, 0);
    data.axis.reserve(slotOf.size());
    for (auto &[date, slot] : slotOf) {
        slot = data.axis.size();
        series::DateCaseValue day;
        day.date = date;
        data.axis.push_back(std::move(day));
    }
    for (const auto &compared : comparison.areas) {
        CompareLine line;
        line.name = compared.area.name;
        line.areaCode = compared.area.id;
        line.rates.resize(data.axis.size());
        for (const auto &day : compared.series) {
            line.rates[slotOf.at(day.date)] = day.lastWeekCaseRate;
            line.hasRates = line.hasRates || finite(day.lastWeekCaseRate);
        }
        data.lines.push_back(std::move(line));
    }
    return data;
}

CompareSeries::CompareSeries(CompareData data) : m_data(std::make_shared<const CompareData>(std::move(data))) {}

const CompareData &CompareSeries::data() const
{
    return m_data ? *m_data : emptyData();
}

QColor compareColor(int index, bool dark)
{
    // Blue, orange, bluish green, reddish purple and yellowish brown of the Okabe–Ito set, darker
    // on a light background and lighter on a dark one so that each line stands out from it.
    static const QColor light[] = {QColor(0x00, 0x5f, 0xa3), QColor(0xd5, 0x5e, 0x00), QColor(0x00, 0x88, 0x62),
                                   QColor(0xb0, 0x4a, 0x8c), QColor(0x9a, 0x6a, 0x00)};
    static const QColor darkShades[] = {QColor(0x56, 0xb4, 0xe9), QColor(0xff, 0x9a, 0x4d), QColor(0x3d, 0xd6, 0xa3),
                                        QColor(0xe8, 0x9a, 0xcb), QColor(0xf0, 0xc8, 0x4a)};
    const int at = ((index % 5) + 5) % 5;
    return dark ? darkShades[at] : light[at];
}

CompareChart::CompareChart(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setFlag(ItemHasContents);
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::LeftButton);
    setActiveFocusOnTab(true);
    setAntialiasing(true);
}

void CompareChart::setSeries(const CompareSeries &series)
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

void CompareChart::setWindowDays(int days)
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

void CompareChart::setFirstShown(int first)
{
    first = std::clamp(first, 0, std::max(0, count() - shownCount()));
    if (first == m_first)
        return;
    m_first = first;
    updateView();
    Q_EMIT currentChanged();
}

int CompareChart::shownCount() const
{
    return m_windowDays > 0 ? std::min(m_windowDays, count()) : count();
}

void CompareChart::setCurrentIndex(int index)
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

QString CompareChart::currentDate() const
{
    if (m_current < 0 || m_current >= count())
        return {};
    return QString::fromStdString(m_series.data().axis[std::size_t(m_current)].date);
}

QString CompareChart::currentRate(int line) const
{
    const auto &lines = m_series.data().lines;
    if (m_current < 0 || m_current >= count() || line < 0 || line >= int(lines.size()))
        return {};
    return rateText(lines[std::size_t(line)].rates[std::size_t(m_current)]);
}

double CompareChart::slotWidth() const
{
    const int shown = shownCount();
    return shown > 0 ? width() / shown : 0;
}

int CompareChart::indexAt(double x) const
{
    const double slot = slotWidth();
    if (slot <= 0 || x < 0 || x >= width())
        return -1;
    return std::min(count() - 1, m_first + int(x / slot));
}

QVariantList CompareChart::dateTickList() const
{
    return variants(m_dateTicks);
}

QVariantList CompareChart::rateTickList() const
{
    return m_rateScale ? variants(valueTicks(*m_rateScale, height())) : QVariantList();
}

void CompareChart::setDark(bool dark)
{
    if (dark == m_dark)
        return;
    m_dark = dark;
    update();
    Q_EMIT colorsChanged();
}

void CompareChart::setGridColor(const QColor &color)
{
    if (color == m_gridColor)
        return;
    m_gridColor = color;
    update();
    Q_EMIT colorsChanged();
}

void CompareChart::setCursorColor(const QColor &color)
{
    if (color == m_cursorColor)
        return;
    m_cursorColor = color;
    update();
    Q_EMIT colorsChanged();
}

void CompareChart::updateView()
{
    const auto &data = m_series.data();
    const int shown = shownCount();
    std::optional<double> maxRate;
    for (const auto &line : data.lines)
        for (int i = m_first; i < m_first + shown; ++i)
            if (const auto &rate = line.rates[std::size_t(i)]; finite(rate))
                maxRate = std::max(maxRate.value_or(0.0), *rate);
    m_rateScale = maxRate ? std::optional(valueScale(*maxRate)) : std::nullopt;
    m_dateTicks = dateTicks(data.axis, m_first, shown, slotWidth(), 90);
    update();
    Q_EMIT viewChanged();
}

void CompareChart::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        updateView();
        Q_EMIT currentChanged();
    }
}

void CompareChart::paint(QPainter *painter)
{
    const auto &lines = m_series.data().lines;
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

    // One line per area through the middle of each day, broken where a day has no rate; the
    // first area is drawn last, on top.
    if (m_rateScale) {
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setBrush(Qt::NoBrush);
        for (int l = int(lines.size()) - 1; l >= 0; --l) {
            const auto &rates = lines[std::size_t(l)].rates;
            QPainterPath path;
            bool drawing = false;
            for (int i = 0; i < shown; ++i) {
                const auto &rate = rates[std::size_t(m_first + i)];
                if (!finite(rate)) {
                    drawing = false;
                    continue;
                }
                const QPointF point((i + 0.5) * slot, h - *rate / m_rateScale->top() * h);
                if (drawing)
                    path.lineTo(point);
                else
                    path.moveTo(point);
                drawing = true;
            }
            painter->setPen(QPen(compareColor(l, m_dark), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter->drawPath(path);
        }
        painter->setRenderHint(QPainter::Antialiasing, false);
    }

    // Cursor: a vertical line through the current day.
    if (m_current >= m_first && m_current < m_first + shown) {
        const double x = std::floor((m_current - m_first + 0.5) * slot) + 0.5;
        painter->setPen(QPen(m_cursorColor, 1));
        painter->drawLine(QPointF(x, 0), QPointF(x, h));
    }
}

void CompareChart::keyPressEvent(QKeyEvent *event)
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

void CompareChart::hoverMoveEvent(QHoverEvent *event)
{
    if (!m_dragging) {
        const int index = indexAt(event->position().x());
        if (index >= 0)
            setCurrentIndex(index);
    }
}

void CompareChart::hoverLeaveEvent(QHoverEvent *)
{
    // A day chosen with the keys stays; one picked by the pointer goes with the pointer.
    if (!hasActiveFocus())
        setCurrentIndex(-1);
}

void CompareChart::mousePressEvent(QMouseEvent *event)
{
    forceActiveFocus(Qt::MouseFocusReason);
    m_dragging = true;
    m_dragX = event->position().x();
    m_dragFirst = m_first;
    setKeepMouseGrab(true);
    event->accept();
}

void CompareChart::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    const double slot = slotWidth();
    if (slot > 0)
        setFirstShown(m_dragFirst - int(std::round((event->position().x() - m_dragX) / slot)));
}

void CompareChart::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    setKeepMouseGrab(false);
    const int index = indexAt(event->position().x());
    if (index >= 0)
        setCurrentIndex(index);
}

void CompareChart::wheelEvent(QWheelEvent *event)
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
    setFirstShown(m_first + days);
    event->accept();
}

} // namespace tessaly::ui
