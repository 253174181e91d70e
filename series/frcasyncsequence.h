#pragma once

#include "livequery.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <utility>
#include <vector>

namespace tessaly::series {

// A single-slot mailbox between one publisher and one consumer. Snapshots that arrive while
// nobody waits replace one another, so the consumer always gets the newest one and never gets a
// snapshot twice. Every operation runs under one lock, so a delivery is either held or handed to
// the waiting consumer, never both, and deliveries are taken in the order they were made.
template <typename Element> class FRCAsyncIterator {
public:
    using Snapshot = std::vector<Element>;
    enum class State { Idle, Holding, Waiting };

    // Never waits for the consumer.
    void deliver(Snapshot snapshot)
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_waiting) {
                m_waiting = false;
                m_handOver = std::move(snapshot);
            } else {
                m_latestResult = std::move(snapshot);
                return;
            }
        }
        m_wake.notify_all();
    }

    // Returns the held snapshot at once, or waits for the next delivery. Returns nothing only
    // when `stop` is requested while waiting. Only one consumer may wait at a time.
    std::optional<Snapshot> next(std::stop_token stop = {})
    {
        std::unique_lock lock(m_mutex);
        if (m_latestResult) {
            Snapshot held = std::move(*m_latestResult);
            m_latestResult.reset();
            return held;
        }
        if (m_waiting || m_handOver)
            throw std::logic_error("FRCAsyncIterator::next(): a second consumer is already waiting");
        m_waiting = true;
        m_wake.wait(lock, stop, [this] { return m_handOver.has_value(); });
        if (!m_handOver) {
            // Stopped while waiting: nobody waits any more.
            m_waiting = false;
            return std::nullopt;
        }
        Snapshot handed = std::move(*m_handOver);
        m_handOver.reset();
        return handed;
    }

    State state() const
    {
        std::lock_guard lock(m_mutex);
        if (m_latestResult)
            return State::Holding;
        if (m_waiting)
            return State::Waiting;
        return State::Idle;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable_any m_wake;
    std::optional<Snapshot> m_latestResult;
    // The waiting consumer's slot: m_waiting while it is parked, m_handOver once a delivery
    // resumed it and until it wakes. Neither counts as a held snapshot.
    bool m_waiting = false;
    std::optional<Snapshot> m_handOver;
};

// Streams a live query's complete result sets, each record mapped to a plain value on the query's
// (main) thread, to one consumer on any thread. The stream never ends by itself.
template <store::Record Result, typename Element>
class FRCAsyncSequence final : public LiveQueryDelegate<Result> {
public:
    using Mapper = std::function<Element(const Result &)>;
    using Iterator = FRCAsyncIterator<Element>;

    // Neither fetches nor publishes; registers itself as the query's delegate last.
    FRCAsyncSequence(std::shared_ptr<LiveQuery<Result>> fRC, Mapper mapper)
        : m_iterator(std::make_shared<Iterator>()), m_fRC(std::move(fRC)), m_mapper(std::move(mapper))
    {
        m_fRC->setDelegate(this);
    }

    ~FRCAsyncSequence() override
    {
        if (m_fRC->delegate() == this)
            m_fRC->setDelegate(nullptr);
    }

    FRCAsyncSequence(const FRCAsyncSequence &) = delete;
    FRCAsyncSequence &operator=(const FRCAsyncSequence &) = delete;

    const std::shared_ptr<LiveQuery<Result>> &fRC() const { return m_fRC; }

    void controllerDidChangeContent(LiveQuery<Result> &) override { publishFetchedObjects(); }

    // Maps the query's current results (empty before its first fetch) and hands the snapshot to
    // the mailbox. Call it on the query's thread, also right after an explicit fetch.
    void publishFetchedObjects()
    {
        const auto &objects = m_fRC->fetchedObjects();
        std::vector<Element> snapshot;
        snapshot.reserve(objects.size());
        for (const auto &object : objects)
            snapshot.push_back(m_mapper(object));
        m_iterator->deliver(std::move(snapshot));
    }

    // The stream's one iterator: the same object on every call.
    std::shared_ptr<Iterator> makeAsyncIterator() const { return m_iterator; }

private:
    std::shared_ptr<Iterator> m_iterator;
    std::shared_ptr<LiveQuery<Result>> m_fRC;
    Mapper m_mapper;
};

} // namespace tessaly::series
