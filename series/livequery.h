#pragma once

#include "store/container.h"
#include "store/context.h"
#include "store/mainthread.h"
#include "store/storeerror.h"

#include <atomic>
#include <memory>
#include <utility>
#include <vector>

namespace tessaly::series {

template <store::Record T> class LiveQuery;

// Told on the main thread after a live query's result set has changed.
template <store::Record T> class LiveQueryDelegate {
public:
    virtual ~LiveQueryDelegate() = default;
    virtual void controllerDidChangeContent(LiveQuery<T> &controller) = 0;
};

// A fetch request kept live on the view context: after its first explicit fetch it re-runs
// whenever a commit touches its record type or the view context is reset, and tells its delegate
// when that changed the results. An explicit fetch tells nobody.
// Everything but the constructor's registration runs on the main thread; several announcements
// that arrive before the main thread gets round to them cost one re-fetch.
template <store::Record T> class LiveQuery {
public:
    LiveQuery(store::Context &context, store::FetchRequest request)
        : m_context(context), m_request(std::move(request)), m_link(std::make_shared<Link>())
    {
        m_link->owner = this;
        const auto link = m_link;
        m_changeObserver = context.container().addChangeObserver(
            [link](store::Entity entity, const store::Context *) {
                if (entity == store::EntityOf<T>::value)
                    scheduleRefresh(link);
            });
        m_resetObserver = context.addResetObserver([link] { scheduleRefresh(link); });
    }

    ~LiveQuery()
    {
        m_context.container().removeChangeObserver(m_changeObserver);
        m_context.removeResetObserver(m_resetObserver);
        // An announcement may already be queued on the main thread (or be in flight on a
        // committing thread); it finds the link cut and does nothing.
        m_link->owner.store(nullptr);
    }

    LiveQuery(const LiveQuery &) = delete;
    LiveQuery &operator=(const LiveQuery &) = delete;

    store::Context &managedObjectContext() const { return m_context; }
    // The request, whose predicate may be replaced before the next fetch.
    store::FetchRequest &fetchRequest() { return m_request; }
    const store::FetchRequest &fetchRequest() const { return m_request; }

    // Runs the request now. On failure the previous results stay and the StoreError propagates.
    void performFetch()
    {
        auto results = m_context.fetch<T>(m_request);
        m_results = std::move(results);
        m_hasFetched = true;
    }

    bool hasFetched() const { return m_hasFetched; }
    // The current results in request order; empty before the first fetch.
    const std::vector<T> &fetchedObjects() const { return m_results; }

    void setDelegate(LiveQueryDelegate<T> *delegate) { m_delegate.store(delegate); }
    LiveQueryDelegate<T> *delegate() const { return m_delegate.load(); }

    // How many re-fetches announcements have caused so far.
    std::size_t refreshCount() const { return m_refreshCount; }

private:
    struct Link {
        std::atomic<LiveQuery *> owner{nullptr};
        std::atomic<bool> pending{false};
    };

    static void scheduleRefresh(const std::shared_ptr<Link> &link)
    {
        if (link->pending.exchange(true))
            return;
        postToMainThread([link] {
            link->pending.store(false);
            if (LiveQuery *owner = link->owner.load())
                owner->refresh();
        });
    }

    void refresh()
    {
        if (!m_hasFetched)
            return;
        ++m_refreshCount;
        std::vector<T> results;
        try {
            results = m_context.fetch<T>(m_request);
        } catch (const store::StoreError &) {
            // Keep showing what was there; the next announcement tries again.
            return;
        }
        if (results == m_results)
            return;
        m_results = std::move(results);
        if (auto *delegate = m_delegate.load())
            delegate->controllerDidChangeContent(*this);
    }

    store::Context &m_context;
    store::FetchRequest m_request;
    std::shared_ptr<Link> m_link;
    store::ObserverId m_changeObserver = 0;
    store::ObserverId m_resetObserver = 0;
    std::vector<T> m_results;
    bool m_hasFetched = false;
    std::atomic<LiveQueryDelegate<T> *> m_delegate{nullptr};
    std::size_t m_refreshCount = 0;
};

} // namespace tessaly::series
