// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/storerecovery.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <optional>

namespace tessaly {

namespace {

// Shows the recovery window in an event loop of its own and returns the user's answer. The window
// calls the StoreRecovery object, which keeps the first choice and emits chosen() to end the loop.
// The hook is shared by the whole process, and null means none.
void (*windowHook)(QQuickWindow *) = nullptr;

} // namespace

void setStoreRecoveryWindowHook(void (*hook)(QQuickWindow *window))
{
    windowHook = hook;
}

bool askToMoveDamagedStoreAside(const std::filesystem::path &file, const std::string &reason)
{
    // Declared before the engine so that it is destroyed after it: the window holds a plain
    // pointer to this object.
    StoreRecovery recovery;
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.setInitialProperties({{QStringLiteral("storePath"), QString::fromStdString(file.string())},
                                 {QStringLiteral("reason"), QString::fromStdString(reason)},
                                 {QStringLiteral("recovery"), QVariant::fromValue(static_cast<QObject *>(&recovery))}});
    engine.load(QUrl(QStringLiteral("qrc:/Tessaly/StoreRecoveryWindow.qml")));
    auto *window =
        engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    if (!window)
        return false;

    QEventLoop loop;
    QObject::connect(&recovery, &StoreRecovery::chosen, &loop, &QEventLoop::quit);
    // Asked to quit meanwhile (a termination signal): no choice, so nothing is moved.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &loop, &QEventLoop::quit);
    if (windowHook)
        windowHook(window);
    // The hook may already have chosen. Its chosen() came before the loop ran and could not end
    // it, so exec() would wait for a signal that choose() does not send twice.
    if (!recovery.choice)
        loop.exec();
    window->hide();
    // No choice counts as a refusal, so the store is not moved.
    return recovery.choice.value_or(false);
}

void StoreRecovery::choose(bool moveAside)
{
    if (choice)
        return;
    choice = moveAside;
    Q_EMIT chosen();
}

} // namespace tessaly
