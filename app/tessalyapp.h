// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "store/storehandle.h"

#include <QObject>
#include <QUrl>

#include <memory>
#include <optional>
#include <string>

class QQmlApplicationEngine;
class QQuickWindow;

namespace tessaly {

namespace ui {
class AppServices;
}

// The application: built over the store main() opened (so the store is open before any window
// exists), it builds the services the screens use, the QML engine with the one window, and runs
// the start-up task when the root view is first shown. Destroying it closes the window, then stops
// a running update and the database worker.
class TessalyApp : public QObject {
    Q_OBJECT
public:
    explicit TessalyApp(std::shared_ptr<store::Container> container, QObject *parent = nullptr);
    ~TessalyApp() override;

    // Sets the application's names, which place the store and the settings.
    static void setApplicationIdentity();
    static QUrl mainQmlUrl();
    // The controls style and a readable default font; call after the application object exists.
    static void setUpLook();

    // Whether load() places the window where it was at the last quit and keeps its placement for
    // the next start. Off by default, so that tests and tools get the window's own default size.
    void setKeepsWindowPlacement(bool keep) { m_keepsWindowPlacement = keep; }
    // Loads the window; returns false when the QML does not load.
    bool load();
    QQmlApplicationEngine &engine();
    // The services handed to QML.
    ui::AppServices &services() { return *m_services; }
    QQuickWindow *window() const;
    // Shows the window in front of the others (another start of the program asked for it).
    void raiseWindow();

    // The error that found the store damaged while the application ran, if one did. The event
    // loop is then ended, so that the caller can offer to move the store aside.
    const std::optional<store::StoreError> &storeDamage() const { return m_storeDamage; }

    const store::StoreHandle storeHandle;

Q_SIGNALS:
    void startupTaskFinished();

private:
    void runStartupTask();
    void storeFoundDamaged(const store::StoreError &error);

    std::unique_ptr<ui::AppServices> m_services;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    bool m_startupTaskStarted = false;
    bool m_keepsWindowPlacement = false;
    store::ObserverId m_damageObserver = 0;
    std::optional<store::StoreError> m_storeDamage;
};

} // namespace tessaly
