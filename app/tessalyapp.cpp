#include "tessalyapp.h"

#include <QCoreApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

namespace tessaly {

TessalyApp::TessalyApp(QObject *parent)
    : QObject(parent), persistenceController(store::PersistenceController::shared())
{
}

TessalyApp::~TessalyApp() = default;

void TessalyApp::setApplicationIdentity()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Tessaly"));
    QCoreApplication::setApplicationName(QStringLiteral("Tessaly"));
}

QUrl TessalyApp::mainQmlUrl()
{
    return QUrl(QStringLiteral("qrc:/Tessaly/qml/Main.qml"));
}

QQmlApplicationEngine &TessalyApp::engine()
{
    if (!m_engine)
        m_engine = std::make_unique<QQmlApplicationEngine>();
    return *m_engine;
}

QQuickWindow *TessalyApp::window() const
{
    if (!m_engine || m_engine->rootObjects().isEmpty())
        return nullptr;
    return qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
}

bool TessalyApp::load()
{
    engine().load(mainQmlUrl());
    QQuickWindow *root = window();
    if (!root)
        return false;
    // The start-up task begins when the root view is first shown.
    connect(root, &QQuickWindow::frameSwapped, this, [this] {
        if (!m_startupTaskStarted) {
            m_startupTaskStarted = true;
            runStartupTask();
        }
    });
    return true;
}

void TessalyApp::runStartupTask()
{
    // The population import runs here once the importer exists.
    Q_EMIT startupTaskFinished();
}

} // namespace tessaly
