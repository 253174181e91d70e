// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/appservices.h"

#include "ages/ageoptions.h"
#include "import/dataupdater.h"
#include "import/progresspublisher.h"
#include "stats/searchusecase.h"
#include "stats/weekhistoryservice.h"
#include "store/databaseworker.h"

#include <QJSEngine>
#include <QQmlEngine>

namespace tessaly::ui {

namespace {
// The dynamic property of a QML engine that holds the services provided to it.
constexpr const char *engineProperty = "tessalyAppServices";

std::unique_ptr<importer::DataUpdater> makeUpdater(const store::StoreHandle &controller)
{
    importer::DataUpdaterOptions options;
    // The rates of a few bands read the case rows through it once an import is complete.
    options.buildIndexesAfterImport = true;
    return std::make_unique<importer::DataUpdater>(controller, std::move(options));
}
} // namespace

AppServices::AppServices(store::StoreHandle controller, std::unique_ptr<importer::DataUpdater> updater, QObject *parent)
    : QObject(parent), m_controller(std::move(controller)),
      m_updater(updater ? std::move(updater) : makeUpdater(m_controller)),
      m_worker(std::make_unique<store::DatabaseWorker>(m_controller.container())),
      m_ageOptions(std::make_unique<ages::AgeOptions>()), m_search(std::make_unique<stats::SearchUseCase>(*m_worker)),
      m_weekHistory(std::make_unique<stats::WeekHistoryService>(*m_worker))
{
    // The list's first computation is of the chosen bands, started before the window loads, so
    // that its first frames can show their rates; the screen hands over the same bands later.
    m_search->setAges(m_ageOptions->enabledAges());
    // While an update or file import runs, the list and the week history follow it sparingly, so
    // that they do not compete with the import for the store; both read once more when it ends.
    auto &progress = m_updater->progressPublisher();
    connect(&progress, &importer::ProgressPublisher::progressChanged, this, [this, &progress] {
        m_search->setStoreBusy(progress.hasProgress());
        m_weekHistory->setStoreBusy(progress.hasProgress());
        updateListBusy();
    });
    connect(m_search.get(), &stats::SearchUseCase::refreshingChanged, this, &AppServices::updateListBusy);
}

void AppServices::updateListBusy()
{
    const bool busy = m_updater->progressPublisher().hasProgress() || m_search->isRefreshing();
    if (busy == m_listBusy)
        return;
    m_listBusy = busy;
    Q_EMIT listBusyChanged();
}

AppServices::~AppServices()
{
    m_updater->stop();
    m_weekHistory.reset();
    m_search.reset();
    m_ageOptions.reset();
    m_worker.reset();
    m_updater.reset();
}

void AppServices::provideTo(QQmlEngine &engine)
{
    engine.setProperty(engineProperty, QVariant::fromValue(static_cast<QObject *>(this)));
}

AppServices *AppServices::of(const QQmlEngine *engine)
{
    return engine ? qobject_cast<AppServices *>(engine->property(engineProperty).value<QObject *>()) : nullptr;
}

AppServices &AppServices::ofQmlObject(const QObject *object)
{
    AppServices *services = of(qmlEngine(object));
    if (!services) {
        // The class name without its namespace.
        const QByteArray name = QByteArray(object->metaObject()->className()).split(':').last();
        qFatal("%s: its QML engine was given no AppServices", name.constData());
    }
    return *services;
}

AppServices *AppServices::create(QQmlEngine *qmlEngine, QJSEngine *)
{
    AppServices *services = of(qmlEngine);
    if (!services)
        qFatal("AppServices: the application provided no services to this QML engine");
    QJSEngine::setObjectOwnership(services, QJSEngine::CppOwnership);
    return services;
}

} // namespace tessaly::ui
