// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>

#include <optional>

class QSettings;
class QWindow;

namespace tessaly {

// Where the window was when the program last ended: its geometry in the normal (not maximised)
// state, and whether it was maximised.
struct WindowPlacement {
    QRect geometry;
    bool maximized = false;

    static constexpr const char *geometryKey = "window/geometry";
    static constexpr const char *maximizedKey = "window/maximized";

    // The stored placement; none when nothing usable is stored.
    static std::optional<WindowPlacement> load(const QSettings &settings);
    void save(QSettings &settings) const;
};

// `geometry` moved, and shrunk where it is larger, as little as needed to lie whole on one of
// `screens` (their available geometries, the primary first): the one it overlaps most, or the
// primary one when it overlaps none (a screen that has since been removed).
QRect fitToScreens(const QRect &geometry, const QList<QRect> &screens);

// Follows the window's geometry while it is in the normal state and writes the placement to the
// application's settings when the application is about to quit. `restored` is the placement the
// window was opened with, so that a window opened maximised still knows its normal geometry.
class WindowPlacementKeeper : public QObject {
    Q_OBJECT
public:
    explicit WindowPlacementKeeper(QWindow *window, const std::optional<WindowPlacement> &restored = std::nullopt);

    WindowPlacement placement() const { return m_placement; }
    void save();

private:
    bool isNormal() const;
    void stateChanged();
    void captureNormalGeometry();

    QPointer<QWindow> m_window;
    WindowPlacement m_placement;
    // A window manager may report the new size of a window it maximises before the new state, so
    // a geometry counts as the normal one only once it has lasted a moment in the normal state.
    QTimer m_capture;
};

// The stored placement fitted to the screens there are now; none when nothing is stored.
std::optional<WindowPlacement> restoredWindowPlacement();

} // namespace tessaly
