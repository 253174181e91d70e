#pragma once

#include "store/persistencecontroller.h"

#include <QObject>
#include <QUrl>

#include <memory>

class QQmlApplicationEngine;
class QQuickWindow;

namespace tessaly {

// The application: takes the shared store controller on construction (so the store is open before
// any window exists), builds the QML engine with the one window, and runs the start-up task when
// the root view is first shown.
class TessalyApp : public QObject {
    Q_OBJECT
public:
    explicit TessalyApp(QObject *parent = nullptr);
    ~TessalyApp() override;

    // Sets the application's names, which place the store and the settings.
    static void setApplicationIdentity();
    static QUrl mainQmlUrl();

    // Loads the window; returns false when the QML does not load.
    bool load();
    QQmlApplicationEngine &engine();
    QQuickWindow *window() const;

    const store::PersistenceController persistenceController;

Q_SIGNALS:
    void startupTaskFinished();

private:
    void runStartupTask();

    std::unique_ptr<QQmlApplicationEngine> m_engine;
    bool m_startupTaskStarted = false;
};

} // namespace tessaly
