// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "store/databaseworker.h"
#include "store/container.h"
#include "store/storehandle.h"
#include "support/testsupport.h"

#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <set>
#include <thread>

using namespace tessaly;
using namespace tessaly::store;

namespace {

class DatabaseWorkerTest : public ::testing::Test {
protected:
    void SetUp() override { container = Container::open(dir.file()); }

    // Writes and commits through a context of its own, so a worker can learn of the name only from
    // the stored data.
    void storeName(const std::string &code, const std::string &name)
    {
        auto context = container->newBackgroundContext();
        context->insert(AreaCodeName{code, name});
        context->save();
    }

    // Declared before the container because members are destroyed in reverse order: the container
    // is let go before the directory that holds its file.
    test::TempStoreDir dir;
    std::shared_ptr<Container> container;
};

TEST_F(DatabaseWorkerTest, JobsRunInPostingOrderOnOneThreadOfTheirOwn)
{
    storeName("E1", "Avon");
    DatabaseWorker worker(container);
    // The jobs fill the three collections below from the worker's thread. The mutex guards them,
    // and the test reads them only once no job is queued.
    std::mutex mutex;
    std::vector<int> order;
    std::set<std::thread::id> threads;
    std::vector<std::size_t> found;
    for (int i = 0; i < 20; ++i)
        worker.post([&, i](Context &context) {
            const auto names = context.fetch<AreaCodeName>();
            std::lock_guard lock(mutex);
            order.push_back(i);
            threads.insert(std::this_thread::get_id());
            found.push_back(names.size());
        });
    ASSERT_TRUE(test::waitFor([&] { return worker.queuedJobs() == 0; }));
    std::lock_guard lock(mutex);
    std::vector<int> expected(20);
    for (int i = 0; i < 20; ++i)
        expected[std::size_t(i)] = i;
    EXPECT_EQ(order, expected);
    // Twenty jobs but one thread id: the worker keeps to a single thread, which the next check
    // tells apart from this one.
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_NE(*threads.begin(), std::this_thread::get_id()) << "the UI thread runs no SQL";
    EXPECT_EQ(found, std::vector<std::size_t>(20, 1u));
}

TEST_F(DatabaseWorkerTest, ItsConnectionSeesLaterCommitsAndCannotWrite)
{
    DatabaseWorker worker(container);
    std::promise<std::size_t> before;
    worker.post([&](Context &context) { before.set_value(context.fetch<AreaCodeName>().size()); });
    // get() blocks until the job has run. This fixes the order: the connection has read the empty
    // store before the name is committed, so the second job shows whether it can see past its
    // first read.
    EXPECT_EQ(before.get_future().get(), 0u);
    storeName("E1", "Avon");
    std::promise<std::pair<std::size_t, bool>> after;
    worker.post([&](Context &context) {
        const std::size_t names = context.fetch<AreaCodeName>().size();
        // Only a StoreError clears this flag, so a write that went through would be reported as
        // such.
        bool wrote = true;
        try {
            // The generator offers one record and then ends, as n++ == 0 holds only on the first
            // call. The names were counted before this, so the write cannot affect that number.
            context.batchInsert<AreaCodeName>([n = 0](AreaCodeName &r) mutable {
                r = {"E2", "Bath"};
                return n++ == 0;
            });
        } catch (const StoreError &) {
            wrote = false;
        }
        after.set_value({names, wrote});
    });
    const auto [names, wrote] = after.get_future().get();
    EXPECT_EQ(names, 1u);
    EXPECT_FALSE(wrote);
}

// The importer commits and resets from its own thread while the UI thread is busy: neither waits,
// and the announcements reach the UI thread once it turns its event loop again.
TEST_F(DatabaseWorkerTest, AnnouncementsNeverMakeTheCommittingThreadWait)
{
    DatabaseWorker worker(container);
    // The spies are connected before the import starts, so that no announcement can be missed.
    QSignalSpy commits(&worker, &DatabaseWorker::casesCommitted);
    QSignalSpy populations(&worker, &DatabaseWorker::populationsCommitted);
    QSignalSpy resets(&worker, &DatabaseWorker::storeReset);
    auto import = std::async(std::launch::async, [&] {
        auto context = container->newBackgroundContext();
        context->insert(AreaAgeDateCases{"00_04", "E1", 3, "2021-06-01"});
        context->save();
        context->insert(AreaCodeName{"E1", "Avon"});
        context->save();
        context->insert(AreaAgeDemographics{"00_04", "E1", 5000});
        context->save();
        StoreHandle(container).reset();
    });
    // This wait blocks the thread without turning its event loop. If an announcement needed an
    // answer from this thread, the import could not finish and the wait would run out.
    ASSERT_EQ(import.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(commits.count(), 0) << "delivered queued, not on the committing thread";
    EXPECT_EQ(populations.count(), 0);
    // The reset comes last in the import, so once it has been delivered the announcements queued
    // before it have been too, and the counts below are final.
    ASSERT_TRUE(test::waitFor([&] { return resets.count() == 1; }));
    EXPECT_EQ(commits.count(), 1) << "only commits of case rows are announced as such";
    EXPECT_EQ(populations.count(), 1) << "and only commits of populations as theirs";
}

TEST(RequestChannel, OnlyTheNewestRequestOfALivingReceiverDelivers)
{
    QObject receiver;
    RequestChannel channel(&receiver);
    const auto first = channel.next();
    // Asking for the next request is what supersedes the first: its token is stopped and its id is
    // no longer current.
    const auto second = channel.next();
    EXPECT_TRUE(first.stop.stop_requested()) << "a superseded request is told to stop";
    EXPECT_FALSE(second.stop.stop_requested());
    EXPECT_FALSE(channel.isCurrent(first.id));
    // The deliveries add 1, 10 and 100, so the total tells which of them ran.
    int delivered = 0;
    EXPECT_FALSE(channel.deliver(first.id, [&] { delivered += 1; }));
    EXPECT_TRUE(channel.deliver(second.id, [&] { delivered += 10; }));
    EXPECT_EQ(delivered, 0) << "results arrive queued";
    ASSERT_TRUE(test::waitFor([&] { return delivered == 10; }));

    // Closing ends the current request as well, without a newer one taking its place.
    channel.close();
    EXPECT_TRUE(second.stop.stop_requested());
    EXPECT_FALSE(channel.isCurrent(second.id));
    EXPECT_FALSE(channel.deliver(second.id, [&] { delivered += 100; }));
    // Gives a delivery queued by mistake the chance to run; without this the check below would
    // pass even then.
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered, 10);
}

} // namespace
