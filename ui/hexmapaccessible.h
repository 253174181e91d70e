// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QAccessibleObject>
#include <QPointer>

#include <vector>

namespace tessaly::ui {

class HexMap;

// What assistive technology sees of the map: a list named "Map of areas" whose items are the
// hexagons, each named as the map describes it ("Leeds, 182 per 100,000, down 12 %"), selected
// while chosen, focused while chosen and the map has focus, checked while its area is checked for
// the comparison. An item can be chosen, opened and checked through its actions.
class HexMapAccessible : public QAccessibleObject {
public:
    explicit HexMapAccessible(HexMap *map);
    ~HexMapAccessible() override;

    // Makes the map's interface this one, for every map made afterwards.
    static void install();

    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int index) const override;
    QAccessibleInterface *focusChild() const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QWindow *window() const override;
    QString text(QAccessible::Text t) const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    QRect rect() const override;

private:
    HexMap *map() const;

    // The hexagons' interfaces, made as they are first asked for and registered with the
    // accessibility cache under these ids; given back when the map goes.
    mutable std::vector<QAccessible::Id> m_childIds;
};

} // namespace tessaly::ui
