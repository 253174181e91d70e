// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>

#include <functional>
#include <mutex>
#include <utility>

namespace tessaly {

// True on the thread of the QCoreApplication (or when there is none).
bool isMainThread();
// Queues `work` on the main thread without waiting for it; queued work runs in the order it was
// queued. Runs it at once when there is no application.
void postToMainThread(std::function<void()> work);

namespace detail {
std::mutex &handOverMutex();
}

// Queues `work` on the thread of `receiver`; it does not run if `receiver` is destroyed first.
// In a ThreadSanitizer build the hand-over is also made through a mutex that the caller holds while
// queueing and the call takes before it runs: Debian's Qt is not built with ThreadSanitizer, so the
// locks inside Qt's event queue are invisible to it and every value handed over would be reported.
template <typename F> void postTo(QObject *receiver, F &&work)
{
#if defined(__SANITIZE_THREAD__)
    std::lock_guard lock(detail::handOverMutex());
    QMetaObject::invokeMethod(
        receiver,
        [work = std::forward<F>(work)]() mutable {
            {
                std::lock_guard handedOver(detail::handOverMutex());
            }
            work();
        },
        Qt::QueuedConnection);
#else
    QMetaObject::invokeMethod(receiver, std::forward<F>(work), Qt::QueuedConnection);
#endif
}

} // namespace tessaly
