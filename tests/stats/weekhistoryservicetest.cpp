// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/weekhistoryservice.h"
#include "store/databaseworker.h"
#include "storefixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using tessaly::stats::WeekHistoryService;
using tessaly::test::StatsStore;
using tessaly::test::waitFor;

namespace {

// Waits until the service has nothing to read.
bool settle(WeekHistoryService &service)
{
    // Being idle proves nothing on its own, since a service that has not been given bands is idle
    // too. The wait therefore also asks for a history.
    return waitFor([&] { return !service.isReading() && service.history(); });
}

} // namespace

TEST(WeekHistoryService, ReadsForTheBandsAndFollowsTheStore)
{
    StatsStore store;
    store.name("E1", "Avon");
    store.populations("E1", {{"05_09", 100000}, {"10_14", 100000}});
    store.cases("E1", "10_14", std::vector<std::int32_t>(14, 1));
    store.cases("E1", "05_09", std::vector<std::int32_t>(14, 2));

    tessaly::store::DatabaseWorker worker(store.container());
    WeekHistoryService service(worker);
    service.setFollowInterval(20);
    // This row lies a day after the fourteen days that end on 2021-11-30. It moves the newest date
    // but stays out of the week checked below.
    store.cases("E1", "10_14", {5}, "2021-12-01");
    EXPECT_FALSE(service.history()) << "nothing is read before the bands are chosen";

    service.setAges({"10_14"});
    ASSERT_TRUE(settle(service));
    EXPECT_EQ(service.history()->newestDate(), "2021-12-01");
    // Seven days of 1 in 10_14. The rows of 05_09 are in the store but not selected, and the 5 of
    // 2021-12-01 falls after the week.
    EXPECT_EQ(service.history()->figures("2021-11-30")[0].cases, 7);

    // Another band: read at once, with the new band's rows.
    QSignalSpy changed(&service, &WeekHistoryService::historyChanged);
    service.setAges({"05_09", "10_14"});
    // A history is already there from the first read, so settle() could accept the old one. The
    // signal shows that a new one has arrived.
    ASSERT_TRUE(waitFor([&] { return changed.count() > 0 && !service.isReading(); }));
    // 7 x 1 from 10_14 plus 7 x 2 from 05_09.
    EXPECT_EQ(service.history()->figures("2021-11-30")[0].cases, 21);

    // A commit is followed, after the interval.
    const auto before = service.history();
    store.cases("E1", "05_09", {3}, "2021-12-02");
    ASSERT_TRUE(waitFor([&] { return service.history() != before && !service.isReading(); }));
    EXPECT_EQ(service.history()->newestDate(), "2021-12-02");
    EXPECT_EQ(before->newestDate(), "2021-12-01") << "a history handed out stays as it was";

    // The same bands again read nothing.
    changed.clear();
    service.setAges({"05_09", "10_14"});
    // Checked straight after the call, before any wait, so a read started by it would still show.
    EXPECT_FALSE(service.isReading());
    EXPECT_EQ(changed.count(), 0);
}
