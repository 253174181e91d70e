// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/mapcontroller.h"

#include <QColor>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace tessaly::ui {

// The map: one hexagon per district of the controller's layout, filled with its colour, "no data"
// pale and struck through. A click or the arrow keys choose a hexagon, Enter or a double click
// opens its area, Space checks it for the comparison. The chosen hexagon is ringed while the map
// has focus, the one under the pointer and the checked areas are outlined, and while a search is
// active the hexagons it does not match are dimmed.
class HexMap : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tessaly::ui::MapController *controller READ controller WRITE setController NOTIFY controllerChanged)
    // The chosen hexagon (keyboard), -1 for none.
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
    // The area of the chosen hexagon, empty for none. Setting an area chooses its first hexagon,
    // unless the chosen one already shows it (either hexagon of a merged pair).
    Q_PROPERTY(QString selectedAreaCode READ selectedAreaCode WRITE setSelectedAreaCode NOTIFY currentIndexChanged)
    // The hexagon under the pointer, -1 for none.
    Q_PROPERTY(int hoveredIndex READ hoveredIndex NOTIFY hoveredIndexChanged)
    Q_PROPERTY(QColor outlineColor READ outlineColor WRITE setOutlineColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor noDataColor READ noDataColor WRITE setNoDataColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor focusColor READ focusColor WRITE setFocusColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor checkedColor READ checkedColor WRITE setCheckedColor NOTIFY colorsChanged)

public:
    explicit HexMap(QQuickItem *parent = nullptr);

    MapController *controller() const { return m_controller; }
    void setController(MapController *controller);
    int currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(int index);
    QString selectedAreaCode() const;
    void setSelectedAreaCode(const QString &areaCode);
    int hoveredIndex() const { return m_hoveredIndex; }
    QColor outlineColor() const { return m_outlineColor; }
    void setOutlineColor(const QColor &color);
    QColor noDataColor() const { return m_noDataColor; }
    void setNoDataColor(const QColor &color);
    QColor focusColor() const { return m_focusColor; }
    void setFocusColor(const QColor &color);
    QColor checkedColor() const { return m_checkedColor; }
    void setCheckedColor(const QColor &color);

    // The centre of hexagon `index` in item coordinates (for tool tips).
    Q_INVOKABLE QPointF hexCentre(int index) const;
    // The hexagon at `point` in item coordinates, or -1.
    Q_INVOKABLE int hexAt(QPointF point) const;
    // The bounding box of hexagon `index` in item coordinates.
    QRectF hexBounds(int index) const;
    // Opens the area of hexagon `index`, or asks to check or uncheck it (as Enter and Space do on
    // the chosen one).
    void openHex(int index);
    void checkHex(int index);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void controllerChanged();
    void currentIndexChanged();
    void hoveredIndexChanged();
    void colorsChanged();
    // A hexagon was opened (Enter or a double click): the code of the area it shows.
    void activated(const QString &areaCode);
    // Space on the chosen hexagon: check or uncheck its area for the comparison.
    void checkToggleRequested(const QString &areaCode);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void hoverMoveEvent(QHoverEvent *event) override;
    void hoverLeaveEvent(QHoverEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // Circumradius in pixels and the offset of the layout's origin, fitting the whole layout.
    struct Fit {
        double radius = 0;
        QPointF origin;
    };
    Fit fit() const;
    void setHovered(int index);
    // Tells assistive technology what changed: the chosen hexagon (focus), its figure, the checks.
    void announceCurrent();
    void announceMarks();

    QPointer<MapController> m_controller;
    int m_currentIndex = -1;
    int m_hoveredIndex = -1;
    QColor m_outlineColor = Qt::white;
    QColor m_noDataColor = Qt::lightGray;
    QColor m_focusColor = Qt::black;
    QColor m_checkedColor = Qt::darkBlue;
    std::vector<char> m_announcedChecks; // per hexagon, as last told
};

} // namespace tessaly::ui
