#pragma once

#include "store/persistencecontroller.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QQmlEngine;
class QJSEngine;

namespace tessaly::importer {
class DataUpdater;
}

namespace tessaly::ui {

// The long-lived services the screens use: the store and the importer. Built once by the
// application (or a test) and handed to QML as the singleton `AppServices`.
class AppServices : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    AppServices(store::PersistenceController controller, importer::DataUpdater &updater, QObject *parent = nullptr);
    ~AppServices() override;

    // Makes `services` the instance QML receives; pass nullptr to withdraw it.
    static void install(AppServices *services);
    static AppServices *installed();
    // The QML singleton factory: the installed instance, owned by C++.
    static AppServices *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

    const store::PersistenceController &controller() const { return m_controller; }
    const std::shared_ptr<store::Container> &container() const { return m_controller.container(); }
    importer::DataUpdater &updater() const { return m_updater; }

    // Set once the first list screen has started the automatic update of this run.
    bool didStartInitialUpdate() const { return m_didStartInitialUpdate; }
    void setDidStartInitialUpdate() { m_didStartInitialUpdate = true; }

private:
    store::PersistenceController m_controller;
    importer::DataUpdater &m_updater;
    bool m_didStartInitialUpdate = false;
};

} // namespace tessaly::ui
