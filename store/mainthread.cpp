// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "mainthread.h"

#include <QCoreApplication>
#include <QThread>

#include <memory>

namespace tessaly {

// Looks the application up at each call, so the answers follow its creation and end.
bool isMainThread()
{
    auto *app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

void postToMainThread(std::function<void()> work)
{
    auto *app = QCoreApplication::instance();
    if (!app) {
        work();
        return;
    }
    // Queued even when the caller is on the main thread, so `work` never runs inside this call.
    postTo(app, std::move(work));
}

std::mutex &detail::handOverMutex()
{
    static std::mutex mutex;
    return mutex;
}

} // namespace tessaly
