// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tessalyapp.h"

#include "app/windowplacement.h"
#include "import/dataupdater.h"
#include "stats/searchusecase.h"
#include "store/mainthread.h"
#include "ui/appservices.h"
#include "ui/controlaccessible.h"

#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtQml/QQmlExtensionPlugin>

#include <cstdlib>
#include <iostream>

// The QML module is linked in statically.
Q_IMPORT_QML_PLUGIN(TessalyPlugin)

namespace tessaly {

TessalyApp::TessalyApp(std::shared_ptr<store::Container> container, QObject *parent)
    : QObject(parent), storeHandle(std::move(container)), m_services(std::make_unique<ui::AppServices>(storeHandle))
{
    // Met by whichever thread reads or writes the damaged part first.
    m_damageObserver = storeHandle.container()->addDamageObserver(
        [this](const store::StoreError &error) { postTo(this, [this, error] { storeFoundDamaged(error); }); });
}

TessalyApp::~TessalyApp()
{
    storeHandle.container()->removeDamageObserver(m_damageObserver);
    // The window goes before the services it shows.
    m_engine.reset();
    m_services.reset();
}

void TessalyApp::setApplicationIdentity()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Tessaly"));
    QCoreApplication::setApplicationName(QStringLiteral("Tessaly"));
}

QUrl TessalyApp::mainQmlUrl()
{
    return QUrl(QStringLiteral("qrc:/Tessaly/Main.qml"));
}

void TessalyApp::setUpLook()
{
    // A style chosen through QT_QUICK_CONTROLS_STYLE wins; otherwise the desktop-like Fusion.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_CONTROLS_STYLE"))
        QQuickStyle::setStyle(QStringLiteral("Fusion"));
    // Some platforms default to a small font; keep text readable without overriding a larger choice.
    QFont font = QGuiApplication::font();
    if (font.pointSizeF() > 0 && font.pointSizeF() < 10.5) {
        font.setPointSizeF(10.5);
        QGuiApplication::setFont(font);
    }
}

QQmlApplicationEngine &TessalyApp::engine()
{
    if (!m_engine) {
        // Before the first control is made, so that screen readers hear every greyed-out one so.
        ui::installControlAccessibility();
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_services->provideTo(*m_engine);
        m_engine->addImportPath(QStringLiteral("qrc:/"));
    }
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
    std::optional<WindowPlacement> placement;
    if (m_keepsWindowPlacement) {
        // Set before the window is first shown, so that it opens where it was.
        placement = restoredWindowPlacement();
        if (placement) {
            QVariantMap properties{{QStringLiteral("x"), placement->geometry.x()},
                                   {QStringLiteral("y"), placement->geometry.y()},
                                   {QStringLiteral("width"), placement->geometry.width()},
                                   {QStringLiteral("height"), placement->geometry.height()}};
            if (placement->maximized)
                properties.insert(QStringLiteral("visibility"), QWindow::Maximized);
            engine().setInitialProperties(properties);
        }
    }
    engine().load(mainQmlUrl());
    QQuickWindow *root = window();
    if (!root)
        return false;
    if (m_keepsWindowPlacement)
        new WindowPlacementKeeper(root, placement);
    // The start-up task begins when the root view is first shown.
    connect(root, &QQuickWindow::frameSwapped, this, [this] {
        if (!m_startupTaskStarted) {
            m_startupTaskStarted = true;
            runStartupTask();
        }
    });
    return true;
}

void TessalyApp::raiseWindow()
{
    QQuickWindow *root = window();
    if (!root)
        return;
    if (root->visibility() == QWindow::Minimized || root->visibility() == QWindow::Hidden)
        root->showNormal();
    root->raise();
    root->requestActivate();
}

void TessalyApp::storeFoundDamaged(const store::StoreError &error)
{
    if (m_storeDamage)
        return;
    m_storeDamage = error;
    std::cerr << store::StoreHandle::unresolvedErrorMessage(error) << std::endl;
    // Nothing more is read or written; the caller offers to move the store aside.
    m_services->updater().stop();
    QCoreApplication::exit(0);
}

void TessalyApp::runStartupTask()
{
    // The population import runs on the importer's own thread; a failure stops the program with
    // its description, since the application cannot work without its population file.
    // A store open for viewing only keeps the populations it has.
    if (storeHandle.container()->isReadOnly()) {
        QMetaObject::invokeMethod(this, &TessalyApp::startupTaskFinished, Qt::QueuedConnection);
        return;
    }
    QPointer<TessalyApp> self(this);
    m_services->updater().startPopulationImport([self](std::exception_ptr error) {
        if (error) {
            // A damaged store is offered for recovery instead (storeFoundDamaged()).
            if (self && self->m_storeDamage)
                return;
            try {
                std::rethrow_exception(error);
            } catch (const store::StoreError &storeError) {
                if (store::isDamage(storeError))
                    return;
            } catch (...) {
            }
            std::cerr << importer::describe(error) << std::endl;
            QCoreApplication::exit(EXIT_FAILURE);
            return;
        }
        if (!self)
            return;
        // A search that ran before the populations were stored shows no rates: search again over
        // both, as after a population loaded from the menu.
        self->m_services->search().updateResults();
        Q_EMIT self->startupTaskFinished();
    });
}

} // namespace tessaly
