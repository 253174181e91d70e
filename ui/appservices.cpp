#include "ui/appservices.h"

#include <QJSEngine>
#include <QQmlEngine>

namespace tessaly::ui {

namespace {
AppServices *g_installed = nullptr;
}

AppServices::AppServices(store::PersistenceController controller, importer::DataUpdater &updater, QObject *parent)
    : QObject(parent), m_controller(std::move(controller)), m_updater(updater)
{
}

AppServices::~AppServices()
{
    if (g_installed == this)
        g_installed = nullptr;
}

void AppServices::install(AppServices *services)
{
    g_installed = services;
}

AppServices *AppServices::installed()
{
    return g_installed;
}

AppServices *AppServices::create(QQmlEngine *, QJSEngine *)
{
    if (!g_installed)
        qFatal("AppServices: no services installed before the QML engine asked for them");
    QJSEngine::setObjectOwnership(g_installed, QJSEngine::CppOwnership);
    return g_installed;
}

} // namespace tessaly::ui
