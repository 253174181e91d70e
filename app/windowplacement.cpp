// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/windowplacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWindow>

#include <algorithm>

namespace tessaly {

// Carries the window's placement from one run to the next through QSettings. At the start
// restoredWindowPlacement() loads the stored values, where a missing or invalid geometry counts as
// none, and fitToScreens() brings them onto a present screen. WindowPlacementKeeper, a child of
// the window, then follows it: geometry signals restart a timer whose timeout records the
// geometry, state changes update the maximised flag, and aboutToQuit saves both.
std::optional<WindowPlacement> WindowPlacement::load(const QSettings &settings)
{
    const QVariant geometry = settings.value(QLatin1String(geometryKey));
    if (!geometry.canConvert<QRect>())
        return std::nullopt;
    WindowPlacement placement{geometry.toRect(), settings.value(QLatin1String(maximizedKey)).toBool()};
    if (!placement.geometry.isValid())
        return std::nullopt;
    return placement;
}

void WindowPlacement::save(QSettings &settings) const
{
    settings.setValue(QLatin1String(geometryKey), geometry);
    settings.setValue(QLatin1String(maximizedKey), maximized);
}

QRect fitToScreens(const QRect &geometry, const QList<QRect> &screens)
{
    if (screens.isEmpty() || !geometry.isValid())
        return geometry;
    QRect screen = screens.front();
    qint64 largestOverlap = 0;
    for (const QRect &candidate : screens) {
        const QRect overlap = candidate.intersected(geometry);
        const qint64 area = qint64(overlap.width()) * overlap.height();
        // Strictly greater, so on equal overlaps the earlier screen wins, and with no overlap the
        // first one stays chosen.
        if (!overlap.isEmpty() && area > largestOverlap) {
            largestOverlap = area;
            screen = candidate;
        }
    }
    QRect fitted = geometry;
    fitted.setWidth(std::min(fitted.width(), screen.width()));
    fitted.setHeight(std::min(fitted.height(), screen.height()));
    // The size is cut down first, as std::clamp needs an upper bound not below the lower.
    // QRect::right() is left + width - 1, hence the + 1: on a screen from 0 to 1919, a window 800
    // wide at 1500 moves to 1920 - 800 = 1120.
    fitted.moveLeft(std::clamp(fitted.left(), screen.left(), screen.right() + 1 - fitted.width()));
    fitted.moveTop(std::clamp(fitted.top(), screen.top(), screen.bottom() + 1 - fitted.height()));
    return fitted;
}

std::optional<WindowPlacement> restoredWindowPlacement()
{
    auto placement = WindowPlacement::load(QSettings());
    if (!placement)
        return std::nullopt;
    QList<QRect> screens;
    if (QScreen *primary = QGuiApplication::primaryScreen())
        screens.append(primary->availableGeometry());
    for (QScreen *screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen())
            screens.append(screen->availableGeometry());
    placement->geometry = fitToScreens(placement->geometry, screens);
    return placement;
}

WindowPlacementKeeper::WindowPlacementKeeper(QWindow *window, const std::optional<WindowPlacement> &restored)
    : QObject(window), m_window(window)
{
    m_placement = restored.value_or(WindowPlacement{window->geometry(), false});
    m_placement.maximized = window->windowStates().testFlag(Qt::WindowMaximized);
    // The geometry read above is then not the normal one; an invalid one keeps save() from storing
    // it.
    if (!restored && !isNormal())
        m_placement.geometry = QRect();
    m_capture.setSingleShot(true);
    m_capture.setInterval(250);
    connect(&m_capture, &QTimer::timeout, this, &WindowPlacementKeeper::captureNormalGeometry);
    // The overload without arguments restarts the running timer, so a burst of changes gives one
    // capture, 250 ms after the last. start(int) would take the new coordinate as the interval.
    for (auto signal : {&QWindow::xChanged, &QWindow::yChanged, &QWindow::widthChanged, &QWindow::heightChanged})
        connect(window, signal, &m_capture, qOverload<>(&QTimer::start));
    connect(window, &QWindow::windowStateChanged, this, &WindowPlacementKeeper::stateChanged);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &WindowPlacementKeeper::save);
}

bool WindowPlacementKeeper::isNormal() const
{
    return m_window && !(m_window->windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
}

void WindowPlacementKeeper::stateChanged()
{
    if (!m_window)
        return;
    const Qt::WindowStates states = m_window->windowStates();
    // Minimising leaves the flag as it was, so a maximised window that is minimised at quit is
    // still stored as maximised.
    if (!states.testFlag(Qt::WindowMinimized))
        m_placement.maximized = states.testFlag(Qt::WindowMaximized);
    // A geometry reported just before a change away from the normal state belongs to that change.
    if (isNormal())
        m_capture.start();
    else
        m_capture.stop();
}

void WindowPlacementKeeper::captureNormalGeometry()
{
    if (isNormal())
        m_placement.geometry = m_window->geometry();
}

void WindowPlacementKeeper::save()
{
    // Quitting before the timer fires would lose the last move or resize, so a pending capture is
    // made now.
    if (m_capture.isActive()) {
        m_capture.stop();
        captureNormalGeometry();
    }
    // Nothing to go back to yet: a window opened maximised without a stored placement.
    if (!m_placement.geometry.isValid())
        return;
    QSettings settings;
    m_placement.save(settings);
}

} // namespace tessaly
