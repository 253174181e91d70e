// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A read transaction gives every read of one run the same state of the store.

#include "store/container.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::store;

namespace {

void storeName(Container &container, const std::string &code, const std::string &name)
{
    auto context = container.newBackgroundContext();
    context->setConflictRule(ConflictRule::Upsert);
    bool done = false;
    context->batchInsert<AreaCodeName>([&](AreaCodeName &r) {
        if (done)
            return false;
        r = {code, name};
        done = true;
        return true;
    });
}

std::vector<std::string> names(Context &context)
{
    std::vector<std::string> out;
    for (const auto &r : context.fetch<AreaCodeName>({std::nullopt, {{&AreaCodeName::areaCode, true}}, 0}))
        out.push_back(r.areaName);
    return out;
}

TEST(ReadTransaction, ReadsOneStateUntilItEnds)
{
    test::TempStoreDir dir;
    auto container = Container::open(dir.file());
    storeName(*container, "E1", "Ay");
    auto reader = container->newBackgroundContext();
    {
        const Context::ReadTransaction snapshot(*reader);
        // A commit after the snapshot began, before the run's first fetch of it.
        storeName(*container, "E2", "Bee");
        EXPECT_EQ(names(*reader), (std::vector<std::string>{"Ay"}));
        storeName(*container, "E1", "Ay again");
        EXPECT_EQ(names(*reader), (std::vector<std::string>{"Ay"}));
        const Context::ReadTransaction nested(*reader); // does nothing
    }
    EXPECT_EQ(names(*reader), (std::vector<std::string>{"Ay again", "Bee"}));
    // The context writes again once the snapshot has ended.
    storeName(*container, "E3", "Cee");
    EXPECT_EQ(names(*reader).size(), 3u);
}

} // namespace
