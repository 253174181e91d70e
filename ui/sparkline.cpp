// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/sparkline.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tessaly::ui {

// Paints a list of numbers as one unbroken line scaled to its own largest value. The setters
// ignore equal input, otherwise store it, notify and call update(), which schedules a later
// paint(). paint() works out scale and points afresh from the values and the item's size.
Sparkline::Sparkline(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void Sparkline::setValues(const QList<qreal> &values)
{
    if (values == m_values)
        return;
    m_values = values;
    Q_EMIT valuesChanged();
    update();
}

void Sparkline::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    Q_EMIT colorChanged();
    update();
}

void Sparkline::paint(QPainter *painter)
{
    if (m_values.isEmpty())
        return;
    constexpr qreal lineWidth = 1.5;
    constexpr qreal dotRadius = 2.0;
    // Room for the dot on every side.
    const QRectF area = boundingRect().adjusted(dotRadius, dotRadius, -dotRadius, -dotRadius);
    if (area.width() <= 0 || area.height() <= 0)
        return;
    // Starting from 0 means that values which are all zero or negative run along the bottom edge.
    qreal top = 0;
    for (const qreal value : m_values)
        if (std::isfinite(value))
            top = std::max(top, value);
    // A single value sits at the right edge, avoiding a division by zero. NaN, infinite and
    // negative values are drawn as 0; with a largest value of 8, a 2 lies a quarter of the way up.
    const auto pointAt = [&](qsizetype i) {
        const qreal x =
            m_values.size() == 1 ? area.right() : area.left() + area.width() * qreal(i) / qreal(m_values.size() - 1);
        const qreal value = std::isfinite(m_values[i]) ? std::max<qreal>(m_values[i], 0) : 0;
        const qreal y = top > 0 ? area.bottom() - area.height() * value / top : area.bottom();
        return QPointF(x, y);
    };

    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath path(pointAt(0));
    for (qsizetype i = 1; i < m_values.size(); ++i)
        path.lineTo(pointAt(i));
    painter->setPen(QPen(m_color, lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(path);
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_color);
    painter->drawEllipse(pointAt(m_values.size() - 1), dotRadius, dotRadius);
}

} // namespace tessaly::ui
