#include "mainthread.h"

#include <QCoreApplication>
#include <QThread>

#include <future>
#include <memory>

namespace tessaly {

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
    postTo(app, std::move(work));
}

void runOnMainThread(const std::function<void()> &work)
{
    if (isMainThread()) {
        work();
        return;
    }
    // Qt::BlockingQueuedConnection's hand-over, but waiting on a std::promise that ThreadSanitizer can
    // follow (see postTo()). A call the event loop drops unrun (at exit) ends the wait as before.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    postTo(QCoreApplication::instance(), [&work, done] {
        work();
        done->set_value();
    });
    finished.wait();
}

std::mutex &detail::handOverMutex()
{
    static std::mutex mutex;
    return mutex;
}

} // namespace tessaly
