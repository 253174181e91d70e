// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "store/context.h"
#include "store/mainthread.h"

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <utility>

namespace tessaly::store {

class Container;

// The one thread that reads the store for the screens. It keeps its own read-only connection for
// as long as it lives and runs the jobs posted to it one after the other, in posting order; the
// UI thread never runs SQL itself. It also relays the store's announcements as signals, which
// reach objects on the UI thread queued, so a committing thread never waits for the UI.
// Destroying the worker drops the jobs not yet started and waits for the running one.
class DatabaseWorker : public QObject {
    Q_OBJECT

public:
    explicit DatabaseWorker(std::shared_ptr<Container> container, QObject *parent = nullptr);
    ~DatabaseWorker() override;
    DatabaseWorker(const DatabaseWorker &) = delete;
    DatabaseWorker &operator=(const DatabaseWorker &) = delete;

    const std::shared_ptr<Container> &container() const { return m_container; }

    // Queues `job` for the worker thread, where it runs with the worker's context. A job that
    // throws has its error written to standard error. Any thread.
    void post(std::function<void(Context &)> job);
    // Destroys `value` on the worker thread, sparing the caller the cost of freeing it.
    template <typename T> void dispose(T &&value)
    {
        post([held = std::make_shared<std::decay_t<T>>(std::forward<T>(value))](Context &) mutable { held.reset(); });
    }

    // True on the worker thread.
    bool isWorkerThread() const { return std::this_thread::get_id() == m_thread.get_id(); }
    // Jobs posted and not yet finished. Any thread.
    std::size_t queuedJobs() const { return m_queued->load(); }

Q_SIGNALS:
    // A commit by any context of the store wrote AreaAgeDateCases records.
    void casesCommitted();
    // A commit by any context of the store wrote AreaAgeDemographics records: the populations
    // that rates are computed with.
    void populationsCommitted();
    // A commit by any context of the store wrote AreaCodeName records.
    void namesCommitted();
    // The store was reset (StoreHandle::reset()): the importer finished a page.
    void storeReset();

private:
    struct Relay;

    void run();

    std::shared_ptr<Container> m_container;
    std::shared_ptr<Context> m_context; // opened, used and closed on m_thread only
    // The queue is a plain mutex and condition variable rather than a Qt event loop, so that every
    // hand-over between threads is visible to ThreadSanitizer (Debian's Qt is not built with it).
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping = false;
    std::shared_ptr<Relay> m_relay;
    std::shared_ptr<std::atomic<std::size_t>> m_queued = std::make_shared<std::atomic<std::size_t>>(0);
    ObserverId m_changeObserver = 0;
    QMetaObject::Connection m_resetConnection;
    std::thread m_thread; // last: starts once everything above is set
};

// The newest-request-wins link between one object on the UI thread and the jobs it posts to the
// worker. Each request supersedes the ones before: their stop tokens are requested, and
// deliver() hands over only the newest request's results, and only while the receiver lives.
// Results travel as values in queued calls to the receiver.
class RequestChannel {
public:
    struct Request {
        std::uint64_t id = 0;
        std::stop_token stop;
    };

    explicit RequestChannel(QObject *receiver) : m_receiver(receiver) {}

    // Starts a new request, superseding the one before. Any thread.
    Request next()
    {
        std::lock_guard lock(m_mutex);
        m_stop.request_stop();
        m_stop = std::stop_source();
        const std::uint64_t id = ++m_newest;
        return {id, m_stop.get_token()};
    }
    // True while `id` is the newest request and the receiver has not closed the channel.
    bool isCurrent(std::uint64_t id) const { return m_newest.load() == id && !m_closed.load(); }
    std::uint64_t newest() const { return m_newest.load(); }

    // Queues `work` on the receiver's thread when `id` is still current. `work` should check
    // isCurrent() again when it runs: a newer request may have started meanwhile.
    template <typename F> bool deliver(std::uint64_t id, F &&work)
    {
        std::lock_guard lock(m_mutex);
        if (m_closed || m_newest.load() != id)
            return false;
        postTo(m_receiver, std::forward<F>(work));
        return true;
    }

    // Supersedes every request and cuts the receiver off; call from the receiver's destructor.
    void close()
    {
        std::lock_guard lock(m_mutex);
        m_stop.request_stop();
        m_closed = true;
    }

private:
    QObject *m_receiver;
    mutable std::mutex m_mutex;
    std::stop_source m_stop;
    std::atomic<std::uint64_t> m_newest{0};
    std::atomic<bool> m_closed{false};
};

} // namespace tessaly::store
