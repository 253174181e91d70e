#include "app/windowplacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWindow>

#include <algorithm>

namespace tessaly {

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
        if (!overlap.isEmpty() && area > largestOverlap) {
            largestOverlap = area;
            screen = candidate;
        }
    }
    QRect fitted = geometry;
    fitted.setWidth(std::min(fitted.width(), screen.width()));
    fitted.setHeight(std::min(fitted.height(), screen.height()));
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

WindowPlacementKeeper::WindowPlacementKeeper(QWindow *window) : QObject(window), m_window(window)
{
    m_placement.geometry = window->geometry();
    m_placement.maximized = window->windowStates().testFlag(Qt::WindowMaximized);
    for (auto signal : {&QWindow::xChanged, &QWindow::yChanged, &QWindow::widthChanged, &QWindow::heightChanged})
        connect(window, signal, this, &WindowPlacementKeeper::follow);
    connect(window, &QWindow::windowStateChanged, this, &WindowPlacementKeeper::follow);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &WindowPlacementKeeper::save);
}

void WindowPlacementKeeper::follow()
{
    if (!m_window)
        return;
    const Qt::WindowStates states = m_window->windowStates();
    // A maximised or full-screen window keeps the geometry it had before, to go back to.
    if (!(states & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
        m_placement.geometry = m_window->geometry();
    if (!states.testFlag(Qt::WindowMinimized))
        m_placement.maximized = states.testFlag(Qt::WindowMaximized);
}

void WindowPlacementKeeper::save() const
{
    QSettings settings;
    m_placement.save(settings);
}

} // namespace tessaly
