// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "store/databaseworker.h"

#include "store/container.h"
#include "store/logging.h"

namespace tessaly::store {

// Lets the store's announcements, made on committing threads, reach the worker only while it lives.
struct DatabaseWorker::Relay {
    std::mutex mutex;
    DatabaseWorker *owner = nullptr;

    // Sends the signal from the worker object's own thread, so the committing thread only queues it.
    template <typename Signal> static void emitSignal(const std::shared_ptr<Relay> &relay, Signal signal)
    {
        std::lock_guard lock(relay->mutex);
        if (!relay->owner)
            return;
        postTo(relay->owner, [relay, signal] {
            DatabaseWorker *owner = nullptr;
            {
                std::lock_guard lock(relay->mutex);
                owner = relay->owner;
            }
            if (owner)
                Q_EMIT(owner->*signal)();
        });
    }
};

DatabaseWorker::DatabaseWorker(std::shared_ptr<Container> container, QObject *parent)
    : QObject(parent), m_container(std::move(container)), m_relay(std::make_shared<Relay>())
{
    m_relay->owner = this;
    m_changeObserver = m_container->addChangeObserver([relay = m_relay](RecordType type, const Context *) {
        if (type == RecordType::AreaAgeDateCases)
            Relay::emitSignal(relay, &DatabaseWorker::casesCommitted);
        else if (type == RecordType::AreaAgeDemographics)
            Relay::emitSignal(relay, &DatabaseWorker::populationsCommitted);
        else if (type == RecordType::AreaCodeName)
            Relay::emitSignal(relay, &DatabaseWorker::namesCommitted);
    });
    // No context object: the relay is told on the resetting thread, which never waits for this one.
    m_resetConnection = QObject::connect(&m_container->notifier(), &StoreNotifier::wasReset,
                                         [relay = m_relay] { Relay::emitSignal(relay, &DatabaseWorker::storeReset); });
    m_thread = std::thread([this] { run(); });
}

DatabaseWorker::~DatabaseWorker()
{
    m_container->removeChangeObserver(m_changeObserver);
    QObject::disconnect(m_resetConnection);
    {
        std::lock_guard lock(m_relay->mutex);
        m_relay->owner = nullptr;
    }
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        // Jobs not yet started are dropped; the running one finishes.
        dropped.swap(m_jobs);
    }
    m_wake.notify_one();
    m_thread.join();
    *m_queued -= dropped.size();
}

void DatabaseWorker::run()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_stopping)
                break;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        job();
    }
    // The connection is closed on the thread that used it.
    m_context.reset();
}

void DatabaseWorker::post(std::function<void(Context &)> job)
{
    ++*m_queued;
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back([this, job = std::move(job)] {
            struct Done {
                std::atomic<std::size_t> &queued;
                ~Done() { --queued; }
            } done{*m_queued};
            try {
                if (!m_context)
                    m_context = m_container->newReadOnlyContext();
                job(*m_context);
            } catch (const std::exception &error) {
                qCWarning(lcStore) << "A store read failed:" << error.what();
            }
        });
    }
    m_wake.notify_one();
}

} // namespace tessaly::store
