// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "store/storehandle.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QQmlEngine;
class QJSEngine;

namespace tessaly::importer {
class DataUpdater;
}
namespace tessaly::store {
class DatabaseWorker;
}
namespace tessaly::ages {
class AgeOptions;
}
namespace tessaly::stats {
class SearchUseCase;
class WeekHistoryService;
} // namespace tessaly::stats

namespace tessaly::ui {

// The long-lived services the screens use, built once by the application over the store it
// opened: the importer, the database worker, the list's age choice and its search. Handed to QML
// as the singleton `AppServices` of the engine the application gives it to with provideTo().
class AppServices : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // An update or file import runs, or the list's figures are being computed anew: the list shows
    // the last complete figures meanwhile, and a small busy sign beside them.
    Q_PROPERTY(bool listBusy READ listBusy NOTIFY listBusyChanged)

public:
    // `updater` is the importer to use; built over `controller` when null.
    explicit AppServices(store::StoreHandle controller, std::unique_ptr<importer::DataUpdater> updater = {},
                         QObject *parent = nullptr);
    // Stops a running update first (within a second), then the worker.
    ~AppServices() override;

    // Makes this the instance `engine` hands to QML and to the screens' controllers.
    void provideTo(QQmlEngine &engine);
    // The instance provided to `engine`, or null.
    static AppServices *of(const QQmlEngine *engine);
    // The instance provided to the QML engine that created `object`, for the objects QML creates
    // (on componentComplete). Stops the program when there is none: the application set up the
    // engine without its services.
    static AppServices &ofQmlObject(const QObject *object);
    // The QML singleton factory: the instance provided to `qmlEngine`, owned by C++.
    static AppServices *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

    const store::StoreHandle &controller() const { return m_controller; }
    const std::shared_ptr<store::Container> &container() const { return m_controller.container(); }
    importer::DataUpdater &updater() const { return *m_updater; }
    store::DatabaseWorker &databaseWorker() const { return *m_worker; }
    ages::AgeOptions &ageOptions() const { return *m_ageOptions; }
    stats::SearchUseCase &search() const { return *m_search; }
    // Every area's figures through the weeks, for the map; reads nothing until a screen asks.
    stats::WeekHistoryService &weekHistory() const { return *m_weekHistory; }

    bool listBusy() const { return m_listBusy; }

    // Set once the first list screen has started the automatic update of this run.
    bool didStartInitialUpdate() const { return m_didStartInitialUpdate; }
    void setDidStartInitialUpdate() { m_didStartInitialUpdate = true; }

Q_SIGNALS:
    void listBusyChanged();

private:
    void updateListBusy();

    store::StoreHandle m_controller;
    std::unique_ptr<importer::DataUpdater> m_updater;
    std::unique_ptr<store::DatabaseWorker> m_worker;
    std::unique_ptr<ages::AgeOptions> m_ageOptions;
    std::unique_ptr<stats::SearchUseCase> m_search;
    std::unique_ptr<stats::WeekHistoryService> m_weekHistory;
    bool m_didStartInitialUpdate = false;
    bool m_listBusy = false;
};

} // namespace tessaly::ui
