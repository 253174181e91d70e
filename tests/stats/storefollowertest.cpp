// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/storefollower.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <chrono>

using tessaly::stats::StoreFollower;
using tessaly::test::waitFor;
using namespace std::chrono_literals;

namespace {

// A reader whose runs the test ends by hand.
struct Reader {
    int runs = 0;
    // The callback reports the start itself, so the follower counts a run as under way until the
    // test calls runFinished. It holds this reader's address, so a Reader must stay where it was
    // built.
    StoreFollower follower{[this] {
        ++runs;
        follower.runStarted();
    }};
};

} // namespace

TEST(StoreFollower, NeverStartsARunWhileOneRunsAndFoldsTheChangesMeanwhile)
{
    // Folding changes during a run must work the same in busy and quiet times.
    for (const bool busy : {false, true}) {
        SCOPED_TRACE(busy ? "busy" : "quiet");
        Reader reader;
        reader.follower.setInterval(0ms);
        reader.follower.setBusy(busy);
        reader.follower.changed();
        ASSERT_EQ(reader.runs, 1) << "a change of a quiet reader runs at once";
        // The first run is still open, so these changes just leave the follower pending, and the
        // count stays at 1.
        for (int i = 0; i < 20; ++i)
            reader.follower.changed();
        EXPECT_EQ(reader.runs, 1);
        EXPECT_TRUE(reader.follower.isPending());
        reader.follower.runFinished();
        // The follow-up run may arrive later than the call that ended the first one, hence the
        // wait.
        ASSERT_TRUE(waitFor([&] { return reader.runs == 2; }));
        EXPECT_FALSE(reader.follower.isPending()) << "twenty changes, one run";
        reader.follower.runFinished();
        EXPECT_FALSE(reader.follower.isRunning());
    }
}

TEST(StoreFollower, ChangesWithinTheIntervalWaitAndTheEndOfTheBusyTimeRunsThemAtOnce)
{
    Reader reader;
    // An hour cannot pass during the test, so the second run must come from the end of the busy
    // time, not from the interval expiring.
    reader.follower.setInterval(1h);
    reader.follower.setBusy(true);
    reader.follower.changed();
    ASSERT_EQ(reader.runs, 1);
    reader.follower.runFinished();
    reader.follower.changed();
    EXPECT_EQ(reader.runs, 1) << "within the interval";
    EXPECT_TRUE(reader.follower.isPending());
    reader.follower.setBusy(false);
    EXPECT_EQ(reader.runs, 2) << "the busy time ended";
    reader.follower.runFinished();

    // Ended while a run is under way: the change waiting runs right after it.
    reader.follower.setBusy(true);
    // With no interval the next change starts run 3 at once, even though the reader is busy.
    reader.follower.setInterval(0ms);
    reader.follower.changed();
    ASSERT_EQ(reader.runs, 3);
    reader.follower.setInterval(1h);
    reader.follower.changed();
    // Run 3 is still open, so ending the busy time must not start another beside it.
    reader.follower.setBusy(false);
    EXPECT_EQ(reader.runs, 3);
    // Clearing the interval before the run finishes lets the waiting change become run 4 without
    // the hour's delay.
    reader.follower.setInterval(0ms);
    reader.follower.runFinished();
    ASSERT_TRUE(waitFor([&] { return reader.runs == 4; }));

    // A run started for another reason covers the change waiting.
    reader.follower.runFinished();
    reader.follower.setInterval(1h);
    reader.follower.changed();
    reader.follower.dropPending();
    EXPECT_FALSE(reader.follower.isPending());
}
