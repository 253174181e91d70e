/*
 * Checks a one-slot mailbox that passes snapshots from a producer to a single blocking consumer,
 * and a live query that refetches after commits and tells its delegate on the main thread. The
 * stream joins the two: it is the query's delegate and publishes the fetched records, each
 * converted by a function, into its mailbox. The threaded tests first wait for the Waiting state,
 * so that a delivery meets a consumer that is already blocked. The query tests must let the main
 * thread run its queued work before they look for the effect of a commit.
 */
#include "series/frcasyncsequence.h"
#include "series/livequery.h"
#include "store/container.h"
#include "store/persistencecontroller.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

using namespace tessaly;
using namespace tessaly::series;
using store::AreaAgeDateCases;

namespace {

using Iterator = FRCAsyncIterator<int>;
using Snapshot = Iterator::Snapshot;

// --- the mailbox ------------------------------------------------------------------------------

TEST(Mailbox, StartsIdleAndHoldsTheNewestOfSeveralDeliveries)
{
    Iterator it;
    EXPECT_EQ(it.state(), Iterator::State::Idle);
    it.deliver({1});
    EXPECT_EQ(it.state(), Iterator::State::Holding);
    // Nobody has called next() yet, so this delivery replaces the held one instead of queueing
    // behind it.
    it.deliver({2, 2});
    EXPECT_EQ(it.state(), Iterator::State::Holding);
    EXPECT_EQ(it.next(), Snapshot({2, 2}));
    // The first delivery is gone: nothing is held, so the next call would wait.
    EXPECT_EQ(it.state(), Iterator::State::Idle);
}

// Waiting for the Waiting state is what selects the hand-over path. A delivery made earlier would
// just be held and picked up by next(), and the test would pass without waking anyone.
TEST(Mailbox, HandsADeliveryStraightToTheWaitingConsumer)
{
    Iterator it;
    auto consumer = std::async(std::launch::async, [&] { return it.next(); });
    ASSERT_TRUE(test::waitFor([&] { return it.state() == Iterator::State::Waiting; }));
    it.deliver({7});
    EXPECT_EQ(consumer.get(), Snapshot({7}));
    // Idle, not Holding: the snapshot went to the consumer and is not kept in the slot as well.
    EXPECT_EQ(it.state(), Iterator::State::Idle);
}

TEST(Mailbox, ADeliveryAfterTheHandOverIsHeldForTheNextCall)
{
    Iterator it;
    // Keeps the consumer from asking a second time until the state has been checked. Without it
    // the consumer could take {2} first, and the check for Holding would fail now and then.
    std::promise<void> firstTaken;
    auto consumer = std::async(std::launch::async, [&] {
        auto first = it.next();
        firstTaken.get_future().wait();
        return std::pair(first, it.next());
    });
    ASSERT_TRUE(test::waitFor([&] { return it.state() == Iterator::State::Waiting; }));
    it.deliver({1});
    // Delivered before the woken consumer ran: held, not lost, not merged into the hand-over.
    it.deliver({2});
    EXPECT_EQ(it.state(), Iterator::State::Holding);
    firstTaken.set_value();
    const auto [first, second] = consumer.get();
    EXPECT_EQ(first, Snapshot({1}));
    EXPECT_EQ(second, Snapshot({2}));
}

// next() returns an optional. No value means that the wait was stopped, while an empty vector is a
// real snapshot, such as a fetch that matched nothing.
TEST(Mailbox, AnEmptySnapshotIsAnElementNotTheEnd)
{
    Iterator it;
    it.deliver({});
    const auto got = it.next();
    ASSERT_TRUE(got.has_value());
    EXPECT_TRUE(got->empty());
}

TEST(Mailbox, StoppingWakesTheWaitingConsumer)
{
    Iterator it;
    std::stop_source stop;
    auto consumer = std::async(std::launch::async, [&] { return it.next(stop.get_token()); });
    ASSERT_TRUE(test::waitFor([&] { return it.state() == Iterator::State::Waiting; }));
    stop.request_stop();
    EXPECT_FALSE(consumer.get().has_value());
    // The stopped wait has to withdraw itself. If the state stayed Waiting, the delivery of {3}
    // would be handed to a consumer that has already left.
    EXPECT_EQ(it.state(), Iterator::State::Idle);
    // A later delivery is held as usual.
    it.deliver({3});
    EXPECT_EQ(it.next(), Snapshot({3}));
}

// The second call must throw at once rather than block, since the delivery that ends the first
// wait comes later on this same thread. The first consumer keeps its place and still gets {1}.
TEST(Mailbox, ASecondWaitingConsumerIsRefused)
{
    Iterator it;
    auto consumer = std::async(std::launch::async, [&] { return it.next(); });
    ASSERT_TRUE(test::waitFor([&] { return it.state() == Iterator::State::Waiting; }));
    EXPECT_THROW(it.next(), std::logic_error);
    it.deliver({1});
    EXPECT_EQ(consumer.get(), Snapshot({1}));
}

// A producer delivering 1..N while a consumer keeps taking: what the consumer sees rises strictly
// and ends with N, so nothing is seen twice, out of order or lost at the end.
TEST(Mailbox, ConsumerSeesRisingSnapshotsEndingWithTheNewest)
{
    constexpr int kCount = 20000;
    Iterator it;
    auto consumer = std::async(std::launch::async, [&] {
        int last = 0;
        // The number of snapshots taken is unknown, because a newer one may overwrite one not yet
        // taken. The loop therefore ends on the value kCount, which nothing overwrites.
        while (last < kCount) {
            const auto got = it.next();
            // Gaps are allowed, repeats and steps back are not: 5 then 9 passes, 9 then 9 gives
            // -1.
            if (!got || got->size() != 1 || (*got)[0] <= last)
                return -1;
            last = (*got)[0];
        }
        return last;
    });
    for (int i = 1; i <= kCount; ++i)
        it.deliver({i});
    EXPECT_EQ(consumer.get(), kCount);
}

// --- the live query and the stream over it ----------------------------------------------------

class LiveStream : public ::testing::Test {
protected:
    void SetUp() override { container = store::Container::open(dir.file()); }

    // Writes the records as one batch. The callback fills in one record per call and returns
    // false, leaving its argument alone, once the list is used up.
    void insertCases(const std::vector<AreaAgeDateCases> &records, store::Context *context = nullptr)
    {
        auto background = container->newBackgroundContext();
        auto &target = context ? *context : *background;
        size_t i = 0;
        target.batchInsert<AreaAgeDateCases>([&](AreaAgeDateCases &r) {
            if (i == records.size())
                return false;
            r = records[i++];
            return true;
        });
    }

    // The query lists area E1 by date ascending and, within a date, by age descending, so "90+"
    // comes before "00_04".
    std::shared_ptr<LiveQuery<AreaAgeDateCases>> makeQuery()
    {
        store::FetchRequest request;
        request.predicate = store::Predicate::in("areaCode", {"E1"});
        request.sortDescriptors = {{"date", true}, {"age", false}};
        return std::make_shared<LiveQuery<AreaAgeDateCases>>(container->viewContext(), request);
    }

    using Stream = FRCAsyncSequence<AreaAgeDateCases, std::string>;
    // Puts date, band and count into one string, so a comparison of labels checks order and
    // content together.
    static std::string label(const AreaAgeDateCases &r) { return r.date + "/" + r.age + "=" + std::to_string(r.cases); }

    // Declared before the container so that it is destroyed after it: members go in reverse order,
    // and the fixture lets go of the store before its directory.
    test::TempStoreDir dir;
    std::shared_ptr<store::Container> container;
};

// Reads the result size inside the callback, which shows that the query already holds the new
// results when it tells its delegate.
struct CountingDelegate : LiveQueryDelegate<AreaAgeDateCases> {
    void controllerDidChangeContent(LiveQuery<AreaAgeDateCases> &query) override
    {
        ++calls;
        EXPECT_TRUE(isMainThread());
        lastSize = query.fetchedObjects().size();
    }
    int calls = 0;
    size_t lastSize = 0;
};

TEST_F(LiveStream, ConstructionDeliversNothingAndPublishingBeforeAFetchGivesAnEmptySnapshot)
{
    auto query = makeQuery();
    Stream stream(query, &label);
    // Every call gives the same iterator, so whoever asks for one shares the single mailbox that
    // the stream publishes into.
    EXPECT_EQ(stream.makeAsyncIterator(), stream.makeAsyncIterator());
    EXPECT_EQ(query->delegate(), &stream);
    EXPECT_EQ(stream.makeAsyncIterator()->state(), Stream::Iterator::State::Idle);

    stream.publishFetchedObjects();
    const auto got = stream.makeAsyncIterator()->next();
    ASSERT_TRUE(got.has_value());
    EXPECT_TRUE(got->empty());
}

TEST_F(LiveStream, AFetchOfNRecordsGivesNElementsInRequestOrder)
{
    // Of the four records the E2 one is filtered out. The two of 2021-01-01 come first, "90+"
    // ahead of "00_04", then the one of 2021-01-02.
    insertCases({{"00_04", "E1", 1, "2021-01-02"},
                 {"90+", "E1", 2, "2021-01-01"},
                 {"00_04", "E1", 3, "2021-01-01"},
                 {"00_04", "E2", 4, "2021-01-01"}});
    auto query = makeQuery();
    Stream stream(query, &label);
    query->performFetch();
    stream.publishFetchedObjects();
    EXPECT_EQ(stream.makeAsyncIterator()->next(),
              std::vector<std::string>({"2021-01-01/90+=2", "2021-01-01/00_04=3", "2021-01-02/00_04=1"}));
}

TEST_F(LiveStream, CommitsOfItsRecordTypeAfterTheFirstFetchReachTheDelegateOnTheMainThread)
{
    auto query = makeQuery();
    CountingDelegate delegate;
    query->setDelegate(&delegate);

    // Before the first fetch nothing is followed.
    insertCases({{"00_04", "E1", 1, "2021-01-01"}});
    QCoreApplication::processEvents();
    EXPECT_EQ(delegate.calls, 0);

    // An explicit fetch tells nobody.
    query->performFetch();
    // The record written before the fetch is found by the fetch itself, not through an
    // announcement.
    EXPECT_EQ(query->fetchedObjects().size(), 1u);
    QCoreApplication::processEvents();
    EXPECT_EQ(delegate.calls, 0);

    // A commit from another thread.
    std::thread([&] { insertCases({{"00_04", "E1", 2, "2021-01-02"}}); }).join();
    ASSERT_TRUE(test::waitFor([&] { return delegate.calls == 1; }));
    EXPECT_EQ(delegate.lastSize, 2u);

    // A save on the view context itself counts too.
    auto &view = container->viewContext();
    view.insert(AreaAgeDateCases{"05_09", "E1", 3, "2021-01-02"});
    view.save();
    ASSERT_TRUE(test::waitFor([&] { return delegate.calls == 2; }));
    EXPECT_EQ(delegate.lastSize, 3u);
}

TEST_F(LiveStream, CommitsThatLeaveTheResultsAsTheyWereTellNobody)
{
    auto query = makeQuery();
    CountingDelegate delegate;
    query->setDelegate(&delegate);
    query->performFetch();

    // Another record type, another area, and a record stored again with the same values.
    auto context = container->newBackgroundContext();
    context->batchInsert<store::AreaCodeName>([n = 0](store::AreaCodeName &r) mutable {
        r = {"E1", "Somewhere"};
        // True on the first call alone, so one record is written. The second call fills its
        // argument too, but false ends the batch.
        return n++ == 0;
    });
    insertCases({{"00_04", "E2", 5, "2021-01-01"}});
    const size_t refreshesBefore = query->refreshCount();
    insertCases({{"00_04", "E1", 9, "2021-01-01"}});
    ASSERT_TRUE(test::waitFor([&] { return delegate.calls == 1; }));
    insertCases({{"00_04", "E1", 9, "2021-01-01"}});
    // Waiting for the count shows that the repeated record was really refetched, so a call count
    // still at 1 is not just a check made too early. The E2 commit and the first E1 commit can
    // share one refresh, and the repeat makes the second.
    ASSERT_TRUE(test::waitFor([&] { return query->refreshCount() >= refreshesBefore + 2; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(delegate.calls, 1);
}

TEST_F(LiveStream, AResetOfTheViewContextRefetches)
{
    auto query = makeQuery();
    query->performFetch();
    // Written through a second container on the same file: no announcement reaches this one.
    auto other = store::Container::open(dir.file());
    auto context = other->newBackgroundContext();
    context->batchInsert<AreaAgeDateCases>([n = 0](AreaAgeDateCases &r) mutable {
        r = {"00_04", "E1", 4, "2021-02-01"};
        return n++ == 0;
    });
    QCoreApplication::processEvents();
    // The other container's record is in the file by now, but the query still shows its old, empty
    // result.
    EXPECT_TRUE(query->fetchedObjects().empty());

    CountingDelegate delegate;
    query->setDelegate(&delegate);
    // The importer resets from its own thread; the reset itself runs on the main thread.
    auto resetter = std::async(std::launch::async, [&] { store::PersistenceController(container).reset(); });
    // The reset needs the main thread, so this wait, which lets queued work run, has to come
    // before the blocking get().
    ASSERT_TRUE(test::waitFor([&] { return delegate.calls == 1; }));
    resetter.get();
    EXPECT_EQ(query->fetchedObjects().size(), 1u);
}

TEST_F(LiveStream, ABurstOfCommitsCostsOneRefetch)
{
    auto query = makeQuery();
    query->performFetch();
    // The main thread is busy here, so all these announcements wait for it together.
    for (int day = 1; day <= 50; ++day) {
        char date[16];
        // Days 1 to 50 give 28 different dates: day 1 gives 02, day 28 gives 01, and day 29 gives
        // 02 again and replaces the record of day 1.
        std::snprintf(date, sizeof date, "2021-03-%02d", day % 28 + 1);
        insertCases({{"00_04", "E1", day, date}});
    }
    ASSERT_TRUE(test::waitFor([&] { return query->fetchedObjects().size() == 28; }));
    EXPECT_EQ(query->refreshCount(), 1u);
}

TEST_F(LiveStream, ChangesAreStreamedAsSnapshots)
{
    auto query = makeQuery();
    Stream stream(query, &label);
    auto iterator = stream.makeAsyncIterator();
    query->performFetch();

    auto consumer = std::async(std::launch::async, [&] { return iterator->next(); });
    ASSERT_TRUE(test::waitFor([&] { return iterator->state() == Stream::Iterator::State::Waiting; }));
    std::thread([&] { insertCases({{"00_04", "E1", 6, "2021-04-01"}}); }).join();
    // Polls with a zero timeout instead of calling get() straight away. The snapshot comes from a
    // refresh on the main thread, which a blocking get() would hold up for good.
    ASSERT_TRUE(test::waitFor([&] { return consumer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_EQ(consumer.get(), std::vector<std::string>({"2021-04-01/00_04=6"}));
}

TEST_F(LiveStream, AQueryDestroyedWithAnAnnouncementQueuedIsLeftAlone)
{
    // Outlives the query, so a late call would still be counted. No events run inside the block,
    // which leaves the refresh queued when the query is destroyed.
    CountingDelegate delegate;
    {
        auto query = makeQuery();
        query->setDelegate(&delegate);
        query->performFetch();
        insertCases({{"00_04", "E1", 1, "2021-01-01"}});
    }
    // The queued refresh runs now and must find nothing to do; later commits reach nobody.
    insertCases({{"00_04", "E1", 2, "2021-01-02"}});
    QCoreApplication::processEvents();
    EXPECT_EQ(delegate.calls, 0);
}

} // namespace
