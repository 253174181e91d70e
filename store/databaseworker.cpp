#include "store/databaseworker.h"

#include "store/container.h"
#include "store/persistencecontroller.h"

#include <iostream>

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
    m_thread.setObjectName(QStringLiteral("Tessaly database"));
    m_inThread = new QObject;
    m_inThread->moveToThread(&m_thread);
    m_thread.start();

    m_relay->owner = this;
    m_changeObserver = m_container->addChangeObserver([relay = m_relay](Entity entity, const Context *) {
        if (entity == Entity::AreaAgeDateCases)
            Relay::emitSignal(relay, &DatabaseWorker::casesCommitted);
    });
    m_resetToken = m_container->notificationCenter().addObserver(
        PersistenceController::resetNotification, [relay = m_relay] { Relay::emitSignal(relay, &DatabaseWorker::storeReset); });
}

DatabaseWorker::~DatabaseWorker()
{
    m_container->removeChangeObserver(m_changeObserver);
    m_container->notificationCenter().removeObserver(m_resetToken);
    {
        std::lock_guard lock(m_relay->mutex);
        m_relay->owner = nullptr;
    }
    m_thread.quit();
    m_thread.wait();
    // Jobs still queued are dropped with the object that would have run them.
    delete m_inThread;
    m_context.reset();
}

void DatabaseWorker::post(std::function<void(Context &)> job)
{
    ++*m_queued;
    postTo(
        m_inThread,
        [this, job = std::move(job)] {
            struct Done {
                std::atomic<std::size_t> &queued;
                ~Done() { --queued; }
            } done{*m_queued};
            try {
                if (!m_context)
                    m_context = m_container->newReadOnlyContext();
                job(*m_context);
            } catch (const std::exception &error) {
                std::cerr << "A store read failed: " << error.what() << std::endl;
            }
        });
}

} // namespace tessaly::store
