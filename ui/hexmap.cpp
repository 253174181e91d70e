// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/hexmap.h"

#include "map/hexlayout.h"
#include "ui/hexmapaccessible.h"
#include "ui/mapcontroller.h"

#include <QAccessible>

#include <QLineF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tessaly::ui {

namespace {

// Draws a map of hexagons and turns pointer, keyboard and focus events into a hovered index, a
// chosen index and signals. Colours, check marks, search matches and the layout are read from the
// controller, whose change signals lead to a repaint; opening or checking a hexagon only emits a
// signal with its area code. fit() ties layout coordinates to pixels for painting, hit tests and
// bounds alike. The chosen index changes in setCurrentIndex(), which also tells assistive
// technology.
const double kSqrt3 = std::sqrt(3.0);

// A pointy-topped hexagon of circumradius `radius` around `centre`.
QPolygonF hexagon(QPointF centre, double radius)
{
    QPolygonF polygon;
    for (int corner = 0; corner < 6; ++corner) {
        // With y pointing down, the 90 degrees taken off put corner 0 at the top, and the others
        // follow clockwise: for radius 10, corner 1 lies at -30 degrees, about (8.7, -5) from the
        // centre. paint() relies on this order.
        const double angle = M_PI / 180.0 * (60.0 * corner - 90.0);
        polygon << centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
    }
    return polygon;
}

} // namespace

HexMap::HexMap(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::LeftButton);
    setActiveFocusOnTab(true);
    setAntialiasing(true);
    HexMapAccessible::install();
    // The scale is worked out from the item's size by fit() at each use, so a new size needs
    // nothing but a repaint.
    connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
    connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
}

void HexMap::setController(MapController *controller)
{
    if (controller == m_controller)
        return;
    // Drops the connections made below for the old controller, so that its signals no longer reach
    // this map.
    if (m_controller)
        disconnect(m_controller, nullptr, this, nullptr);
    m_controller = controller;
    if (m_controller) {
        connect(m_controller, &MapController::coloursChanged, this, [this] {
            update();
            // The chosen hexagon's figure is of the new week.
            if (m_currentIndex >= 0 && QAccessible::isActive()) {
                QAccessibleEvent event(this, QAccessible::NameChanged);
                event.setChild(m_currentIndex);
                QAccessible::updateAccessibility(&event);
            }
        });
        connect(m_controller, &MapController::marksChanged, this, [this] {
            update();
            announceMarks();
        });
    }
    Q_EMIT controllerChanged();
    update();
}

void HexMap::setCurrentIndex(int index)
{
    const int count = m_controller ? m_controller->hexCount() : 0;
    // -1 is a valid value and means that no hexagon is chosen; without a controller the count is
    // 0, so only -1 can pass. An index out of range leaves the choice as it was.
    if (index < -1 || index >= count || index == m_currentIndex)
        return;
    m_currentIndex = index;
    Q_EMIT currentIndexChanged();
    update();
    // Comes after the index is stored, because the events name m_currentIndex as their child.
    announceCurrent();
}

void HexMap::announceCurrent()
{
    if (m_currentIndex < 0 || !QAccessible::isActive())
        return;
    // The focus event is sent only while the map itself has the focus, so that a choice set from
    // elsewhere does not draw a screen reader away from where the user is.
    if (hasActiveFocus()) {
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild(m_currentIndex);
        QAccessible::updateAccessibility(&focus);
    }
    QAccessibleEvent selection(this, QAccessible::Selection);
    selection.setChild(m_currentIndex);
    QAccessible::updateAccessibility(&selection);
}

void HexMap::announceMarks()
{
    if (!m_controller)
        return;
    const int count = m_controller->hexCount();
    // New entries start as unchecked, so a hexagon that is checked when first seen counts as
    // changed.
    m_announcedChecks.resize(std::size_t(count), 0);
    for (int i = 0; i < count; ++i) {
        const char checked = m_controller->hexChecked(i) ? 1 : 0;
        if (checked == m_announcedChecks[std::size_t(i)])
            continue;
        // The record is kept up even while accessibility is off, so that switching it on later
        // does not announce old changes.
        m_announcedChecks[std::size_t(i)] = checked;
        if (QAccessible::isActive()) {
            QAccessible::State changed;
            // This state names the flag that changed, not its new value, so it is set for checking
            // and unchecking alike.
            changed.checked = true;
            QAccessibleStateChangeEvent event(this, changed);
            event.setChild(i);
            QAccessible::updateAccessibility(&event);
        }
    }
}

QRectF HexMap::hexBounds(int index) const
{
    if (!m_controller || index < 0 || index >= m_controller->hexCount())
        return {};
    // These are the bounds at the full radius, slightly larger than the shape that paint() fills,
    // in the item's coordinates.
    return hexagon(hexCentre(index), fit().radius).boundingRect();
}

void HexMap::openHex(int index)
{
    if (m_controller && index >= 0 && index < m_controller->hexCount())
        Q_EMIT activated(m_controller->hexAreaCode(index));
}

void HexMap::checkHex(int index)
{
    // No mark changes here: the rings follow what the controller reports, and are redrawn on its
    // marksChanged().
    if (m_controller && index >= 0 && index < m_controller->hexCount())
        Q_EMIT checkToggleRequested(m_controller->hexAreaCode(index));
}

QString HexMap::selectedAreaCode() const
{
    return m_controller ? m_controller->hexAreaCode(m_currentIndex) : QString();
}

void HexMap::setSelectedAreaCode(const QString &areaCode)
{
    if (!m_controller || areaCode == selectedAreaCode())
        return;
    // An area the map does not show leaves no hexagon chosen.
    setCurrentIndex(m_controller->hexOfArea(areaCode));
}

void HexMap::setCheckedColor(const QColor &color)
{
    if (color == m_checkedColor)
        return;
    m_checkedColor = color;
    Q_EMIT colorsChanged();
    update();
}

void HexMap::setOutlineColor(const QColor &color)
{
    if (color == m_outlineColor)
        return;
    m_outlineColor = color;
    Q_EMIT colorsChanged();
    update();
}

void HexMap::setNoDataColor(const QColor &color)
{
    if (color == m_noDataColor)
        return;
    m_noDataColor = color;
    Q_EMIT colorsChanged();
    update();
}

void HexMap::setFocusColor(const QColor &color)
{
    if (color == m_focusColor)
        return;
    m_focusColor = color;
    Q_EMIT colorsChanged();
    update();
}

// Finds the pixel length of one layout unit, which is also a hexagon's circumradius, and the pixel
// position of the layout's zero point. For bounds of 20 by 10 units in an item of 208 by 208, the
// width allows 200 / 20 = 10 and the height 200 / 10 = 20, so the radius is 10; the map then
// covers 200 by 100 pixels and its top left corner lies at (4, 54).
HexMap::Fit HexMap::fit() const
{
    Fit result;
    if (!m_controller)
        return result;
    const QRectF bounds = m_controller->layout().bounds();
    const double margin = 4;
    const double available =
        std::min((width() - 2 * margin) / bounds.width(), (height() - 2 * margin) / bounds.height());
    // An item smaller than its margins would give a negative scale; at 0, paint() draws nothing
    // and hexAt() finds nothing.
    result.radius = std::max(0.0, available);
    const QSizeF used(bounds.width() * result.radius, bounds.height() * result.radius);
    result.origin =
        QPointF((width() - used.width()) / 2, (height() - used.height()) / 2) - bounds.topLeft() * result.radius;
    return result;
}

QPointF HexMap::hexCentre(int index) const
{
    if (!m_controller || index < 0 || index >= m_controller->hexCount())
        return {};
    const Fit f = fit();
    return f.origin + m_controller->layout().centre(index) * f.radius;
}

int HexMap::hexAt(QPointF point) const
{
    const Fit f = fit();
    if (!m_controller || f.radius <= 0)
        return -1;
    // Undoes the mapping of hexCentre(), so that the layout does the hit test in its own units.
    return m_controller->layout().hexAt((point - f.origin) / f.radius);
}

void HexMap::paint(QPainter *painter)
{
    if (!m_controller)
        return;
    const Fit f = fit();
    if (f.radius <= 0)
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    const int count = m_controller->hexCount();
    // Hexagons touch; a thin gap in the background's colour keeps them apart.
    const double inner = f.radius * 0.94;
    // Filled hexagons first, each brush set only when the colour changes; then the few without
    // data in one pass of their own.
    painter->setPen(Qt::NoPen);
    QRgb brushRgb = 0;
    // Needed beside brushRgb, whose starting value 0 is also the value of a fully transparent
    // black.
    bool brushSet = false;
    std::vector<QPolygonF> noData;
    const bool searching = m_controller->searchActive();
    for (int i = 0; i < count; ++i) {
        const QPolygonF shape = hexagon(f.origin + m_controller->layout().centre(i) * f.radius, inner);
        QColor colour = m_controller->hexColour(i);
        if (!colour.isValid()) {
            noData.push_back(shape);
            continue;
        }
        if (searching && !m_controller->hexMatched(i))
            colour.setAlphaF(0.2f);
        // The comparison includes alpha, so a dimmed hexagon and a match of the same colour each
        // get their own brush.
        if (!brushSet || colour.rgba() != brushRgb) {
            painter->setBrush(colour);
            brushRgb = colour.rgba();
            brushSet = true;
        }
        painter->drawConvexPolygon(shape);
    }
    if (!noData.empty()) {
        // A pale fill crossed by one stroke: plainly not a colour of the scale, and cheap to draw
        // (a hatch pattern costs several milliseconds per week step).
        QColor pale = m_noDataColor;
        pale.setAlphaF(0.35f);
        painter->setBrush(pale);
        painter->setPen(Qt::NoPen);
        for (const QPolygonF &shape : noData)
            painter->drawConvexPolygon(shape);
        painter->setPen(QPen(m_noDataColor, std::max(1.0, f.radius * 0.08)));
        // Corner 4 is at the lower left and corner 1 opposite it at the upper right, so the stroke
        // runs through the centre.
        for (const QPolygonF &shape : noData)
            painter->drawLine(shape[4], shape[1]);
    }
    if (searching) {
        // The matches stand out from the dimmed rest with a rim in the text colour.
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(m_focusColor, std::max(1.0, f.radius * 0.1)));
        for (int i = 0; i < count; ++i) {
            // The rim's hexagon is smaller than the filled one, which keeps the stroke off the
            // neighbours: at radius 20 the fill has a circumradius of 18.8 and the rim about 17.3.
            if (m_controller->hexMatched(i))
                painter->drawPolygon(hexagon(f.origin + m_controller->layout().centre(i) * f.radius, inner * 0.92));
        }
    }
    // Rings may spill over neighbouring hexagons, so they are drawn after all the fills, which
    // would otherwise cover parts of them. An index of -1 draws nothing.
    const auto ring = [&](int index, const QColor &colour, double widthFactor) {
        if (index < 0 || index >= count)
            return;
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(colour, std::max(2.0, f.radius * widthFactor)));
        painter->drawPolygon(hexagon(f.origin + m_controller->layout().centre(index) * f.radius, inner));
    };
    for (int i = 0; i < count; ++i) {
        if (m_controller->hexChecked(i)) {
            // The wider ring goes first and shows on both sides of the narrower one: at radius 20
            // the pens are 8.8 and 5.6 wide, which leaves an edge of 1.6 on each side.
            ring(i, m_outlineColor, 0.44);
            ring(i, m_checkedColor, 0.28);
        }
    }
    ring(m_hoveredIndex, m_focusColor, 0.12);
    if (hasActiveFocus()) {
        // Two rings, so that the chosen hexagon shows on any fill in either scheme.
        ring(m_currentIndex, m_outlineColor, 0.34);
        ring(m_currentIndex, m_focusColor, 0.18);
    }
}

void HexMap::keyPressEvent(QKeyEvent *event)
{
    if (!m_controller) {
        event->ignore();
        return;
    }
    const auto step = [&](map::Direction direction) {
        if (m_currentIndex < 0)
            return;
        // A negative result means that there is no hexagon that way, and the choice stays where it
        // is.
        const int next = m_controller->layout().neighbour(m_currentIndex, direction);
        if (next >= 0)
            setCurrentIndex(next);
        // The tool tip follows the keyboard until the pointer moves again.
        setHovered(-1);
    };
    switch (event->key()) {
    case Qt::Key_Left:
        step(map::Direction::West);
        break;
    case Qt::Key_Right:
        step(map::Direction::East);
        break;
    case Qt::Key_Up:
        step(map::Direction::North);
        break;
    case Qt::Key_Down:
        step(map::Direction::South);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        openHex(m_currentIndex);
        break;
    case Qt::Key_Space:
        checkHex(m_currentIndex);
        break;
    default:
        // Other keys, such as Tab, are left for the items around the map.
        event->ignore();
        return;
    }
    event->accept();
}

void HexMap::setHovered(int index)
{
    if (index == m_hoveredIndex)
        return;
    m_hoveredIndex = index;
    Q_EMIT hoveredIndexChanged();
    update();
}

void HexMap::hoverMoveEvent(QHoverEvent *event)
{
    setHovered(hexAt(event->position()));
}

void HexMap::hoverLeaveEvent(QHoverEvent *)
{
    setHovered(-1);
}

void HexMap::mousePressEvent(QMouseEvent *event)
{
    const int pressed = hexAt(event->position());
    if (pressed < 0) {
        event->ignore();
        return;
    }
    // The focus is taken before the choice, since announceCurrent() sends its focus event only
    // while the map has the focus. If nothing was chosen yet, focusInEvent() first picks the
    // middle hexagon, and the next line replaces it.
    forceActiveFocus(Qt::MouseFocusReason);
    setCurrentIndex(pressed);
    event->accept();
}

void HexMap::mouseDoubleClickEvent(QMouseEvent *event)
{
    const int clicked = hexAt(event->position());
    if (clicked < 0 || !m_controller) {
        event->ignore();
        return;
    }
    setCurrentIndex(clicked);
    openHex(clicked);
    event->accept();
}

void HexMap::focusInEvent(QFocusEvent *event)
{
    QQuickPaintedItem::focusInEvent(event);
    // Tells below whether setCurrentIndex() has already announced the hexagon, so that it is not
    // announced twice.
    const int before = m_currentIndex;
    // The first time in, the hexagon nearest the middle of the map, from where every area is a
    // few steps away.
    if (m_currentIndex < 0 && m_controller && m_controller->hexCount() > 0) {
        const auto &layout = m_controller->layout();
        const QPointF middle = layout.bounds().center();
        int nearest = 0;
        // Distances are compared in layout units, so this works before the item has a size; of
        // equally near hexagons the lowest index wins.
        for (int i = 1; i < m_controller->hexCount(); ++i) {
            if (QLineF(layout.centre(i), middle).length() < QLineF(layout.centre(nearest), middle).length())
                nearest = i;
        }
        setCurrentIndex(nearest);
    }
    // Coming back to the hexagon chosen before: it is focused again.
    if (m_currentIndex == before)
        announceCurrent();
    update();
}

void HexMap::focusOutEvent(QFocusEvent *event)
{
    QQuickPaintedItem::focusOutEvent(event);
    // The rings of the chosen hexagon are drawn only with the focus, so losing it takes a repaint
    // to remove them.
    update();
}

} // namespace tessaly::ui
