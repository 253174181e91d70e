// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "store/container.h"
#include "store/storehandle.h"
#include "store/storenotifier.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using namespace tessaly;
using namespace tessaly::store;

using NamesWhere = Predicate<AreaCodeName>;
using CasesWhere = Predicate<AreaAgeDateCases>;
// Columns are named by pointers to members, in predicates as well as in sort orders. These three
// belong to the cases record, whose queries below repeat them.
constexpr auto kAge = &AreaAgeDateCases::age;
constexpr auto kAreaCode = &AreaAgeDateCases::areaCode;
constexpr auto kDate = &AreaAgeDateCases::date;

namespace {

// Gives each test a store of its own in a temporary folder. Tests write through background
// contexts and read back through the tool context, so what they check has passed through the store
// and not merely through the writer's memory.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override { container = Container::open(dir.file()); }

    // Reads the area names that match, or all of them without a predicate. The order is by
    // areaName, so whole vectors can be compared; the last field of a query is its limit, and 0
    // sets none.
    std::vector<AreaCodeName> names(std::optional<NamesWhere> where = {})
    {
        return container->toolContext().fetch<AreaCodeName>({std::move(where), {{&AreaCodeName::areaName, true}}, 0});
    }

    // Stores the records in one batch insert on a fresh context. The handler fills the record and
    // returns true to have it stored; returning false ends the batch. No conflict rule is set
    // here, yet a key already stored takes the new name, which several tests rely on.
    void storeNames(const std::vector<AreaCodeName> &records)
    {
        auto context = container->newBackgroundContext();
        size_t i = 0;
        context->batchInsert<AreaCodeName>([&](AreaCodeName &r) {
            if (i == records.size())
                return false;
            r = records[i++];
            return true;
        });
    }

    // Declared before the container so that it is destroyed after it: the fixture lets go of the
    // store before the folder is removed.
    test::TempStoreDir dir;
    std::shared_ptr<Container> container;
};

// --- keys ------------------------------------------------------------------------------------

TEST_F(StoreTest, SavingAStoredKeyLeavesOneRecordWithTheNewValues)
{
    auto context = container->newBackgroundContext();
    // Set before the second save, which meets keys already stored. Without this rule such a save
    // throws, as a later test shows.
    context->setConflictRule(ConflictRule::Upsert);
    context->run([&] {
        context->insert(AreaAgeDateCases{"00_04", "E06000001", 3, "2021-01-01"});
        context->insert(AreaAgeDemographics{"00_04", "E06000001", 1200});
        context->insert(AreaCodeName{"E06000001", "Hartlepool"});
        // The first save puts the three keys in the store, so the inserts after it clash with
        // stored records and not with ones still pending in the context.
        context->save();
        context->insert(AreaAgeDateCases{"00_04", "E06000001", 7, "2021-01-01"});
        context->insert(AreaAgeDemographics{"00_04", "E06000001", 1300});
        context->insert(AreaCodeName{"E06000001", "Hartlepool, Town"});
        // Same area and age on another date, or another age: distinct keys.
        context->insert(AreaAgeDateCases{"00_04", "E06000001", 1, "2021-01-02"});
        context->insert(AreaAgeDemographics{"05_09", "E06000001", 900});
        context->save();
    });

    auto &tool = container->toolContext();
    // The key of a case record is area, age and date together. The first key ends with 7 in place
    // of 3, while the record of 2021-01-02 stands beside it.
    EXPECT_EQ(tool.fetch<AreaAgeDateCases>({{}, {{kDate, true}}, 0}),
              (std::vector<AreaAgeDateCases>{{"00_04", "E06000001", 7, "2021-01-01"},
                                             {"00_04", "E06000001", 1, "2021-01-02"}}));
    EXPECT_EQ(tool.fetch<AreaAgeDemographics>({{}, {{&AreaAgeDemographics::age, true}}, 0}),
              (std::vector<AreaAgeDemographics>{{"00_04", "E06000001", 1300}, {"05_09", "E06000001", 900}}));
    EXPECT_EQ(tool.fetch<AreaCodeName>(), (std::vector<AreaCodeName>{{"E06000001", "Hartlepool, Town"}}));
}

TEST_F(StoreTest, BatchInsertOfAStoredKeyLeavesOneRecordWithTheNewValues)
{
    auto context = container->newBackgroundContext();
    // Both rounds write the same keys with other values: round 0 stores cases 0 and 1, round 1
    // stores 10 and 11. The fetches below must find the second pair alone.
    for (int round = 0; round < 2; ++round) {
        int n = 0;
        context->batchInsert<AreaAgeDateCases>([&](AreaAgeDateCases &r) {
            if (n == 2)
                return false;
            r = {n == 0 ? "00_04" : "90+", "E09000001", 10 * round + n, "2021-02-03"};
            ++n;
            return true;
        });
        n = 0;
        context->batchInsert<AreaAgeDemographics>([&](AreaAgeDemographics &r) {
            // The record is filled before the handler decides, so the second call fills one as
            // well. Its false return (n is 1 by then) ends the batch and drops that record,
            // leaving one per round: population 100, then 101.
            r = {"90+", "E09000001", 100 + round};
            return n++ == 0;
        });
    }
    storeNames({{"E09000001", "City of London"}});
    storeNames({{"E09000001", "City of London, The"}});

    auto &tool = container->toolContext();
    EXPECT_EQ(tool.fetch<AreaAgeDateCases>({{}, {{kAge, true}}, 0}),
              (std::vector<AreaAgeDateCases>{{"00_04", "E09000001", 10, "2021-02-03"},
                                             {"90+", "E09000001", 11, "2021-02-03"}}));
    EXPECT_EQ(tool.fetch<AreaAgeDemographics>(), (std::vector<AreaAgeDemographics>{{"90+", "E09000001", 101}}));
    EXPECT_EQ(names(), (std::vector<AreaCodeName>{{"E09000001", "City of London, The"}}));
}

TEST_F(StoreTest, WithoutTheUpsertRuleAStoredKeyFailsTheSaveAndWritesNothing)
{
    storeNames({{"E06000001", "Hartlepool"}});
    auto context = container->newBackgroundContext();
    // The new key goes first and the clashing one second. That Middlesbrough is missing afterwards
    // shows the save is all or nothing, not a series of separate writes.
    context->insert(AreaCodeName{"E06000002", "Middlesbrough"});
    context->insert(AreaCodeName{"E06000001", "Elsewhere"});
    EXPECT_THROW(context->save(), StoreError);
    EXPECT_EQ(names(), (std::vector<AreaCodeName>{{"E06000001", "Hartlepool"}}));
}

TEST_F(StoreTest, AFailingBatchHandlerWritesNothing)
{
    auto context = container->newBackgroundContext();
    int n = 0;
    // The first call supplies a good row and the second throws. The exception reaches the caller
    // with its own type, not wrapped in a StoreError, and the good row is gone too.
    EXPECT_THROW(context->batchInsert<AreaCodeName>([&](AreaCodeName &r) {
        if (n++ == 1)
            throw std::runtime_error("row 2 is malformed");
        r = {"E06000001", "Hartlepool"};
        return true;
    }),
                 std::runtime_error);
    EXPECT_TRUE(names().empty());
    // The context is usable afterwards.
    storeNames({{"E06000003", "Redcar and Cleveland"}});
    EXPECT_EQ(names().size(), 1u);
}

TEST_F(StoreTest, SaveWithNothingPendingSucceedsAndAnnouncesNothing)
{
    int announcements = 0;
    // Observers are called before the commit returns: the tests look at what was recorded right
    // after it, with no event loop run in between.
    container->addChangeObserver([&](RecordType, const Context *) { ++announcements; });
    auto context = container->newBackgroundContext();
    EXPECT_NO_THROW(context->save());
    EXPECT_EQ(announcements, 0);
}

TEST_F(StoreTest, EveryCommitAnnouncesTheRecordTypeItChanged)
{
    std::vector<RecordType> announced;
    container->addChangeObserver([&](RecordType type, const Context *) { announced.push_back(type); });
    auto context = container->newBackgroundContext();
    context->insert(AreaAgeDemographics{"00_04", "E06000001", 1});
    context->insert(AreaCodeName{"E06000001", "Hartlepool"});
    context->save();
    int n = 0;
    // Calls with n = 0, 1 and 2 return true and store the dates 2021-01-01 to 2021-01-03. The
    // fourth call fills in 2021-01-04 but returns false, so the count is 3.
    const auto result = context->batchInsert<AreaAgeDateCases>([&](AreaAgeDateCases &r) {
        r = {"00_04", "E06000001", n, "2021-01-0" + std::to_string(n + 1)};
        return n++ < 3;
    });
    EXPECT_EQ(result.insertedCount, 3u);
    EXPECT_EQ(result.description(), "BatchInsertResult(entity: AreaAgeDateCases, inserted: 3)");
    // The save changed two record types and announces each of them; the batch insert announces its
    // type once for three records, not once per record.
    EXPECT_EQ(announced, (std::vector<RecordType>{RecordType::AreaAgeDemographics, RecordType::AreaCodeName,
                                                  RecordType::AreaAgeDateCases}));
}

TEST_F(StoreTest, AnEmptyBatchInsertCommitsAndReportsNoRecords)
{
    auto context = container->newBackgroundContext();
    // Ending on the very first call is a valid batch: nothing is stored, nothing is thrown and the
    // count is 0.
    const auto result = context->batchInsert<AreaAgeDateCases>([](AreaAgeDateCases &) { return false; });
    EXPECT_EQ(result.insertedCount, 0u);
    EXPECT_EQ(container->toolContext().count<AreaAgeDateCases>(), 0u);
}

TEST_F(StoreTest, RecordsWrittenByABatchInsertAreSeenByTheNextFetchOfAnotherContext)
{
    auto &tool = container->toolContext();
    storeNames({{"E06000001", "Hartlepool"}});
    const auto before = names();
    storeNames({{"E06000001", "Hartlepool (new)"}, {"E06000002", "Middlesbrough"}});
    // What the tool context already handed out is a copy and keeps its values...
    EXPECT_EQ(before, (std::vector<AreaCodeName>{{"E06000001", "Hartlepool"}}));
    // ...while the next fetch reads the store.
    EXPECT_EQ(names(), (std::vector<AreaCodeName>{{"E06000001", "Hartlepool (new)"}, {"E06000002", "Middlesbrough"}}));
    EXPECT_FALSE(tool.hasChanges());
}

TEST_F(StoreTest, ResetDropsPendingInserts)
{
    auto context = container->newBackgroundContext();
    context->insert(AreaCodeName{"E06000001", "Hartlepool"});
    // Discards the insert before it was written, so the save below has nothing left to commit.
    context->reset();
    EXPECT_FALSE(context->hasChanges());
    context->save();
    EXPECT_TRUE(names().empty());
}

// --- fetch: predicates, sort, limit -------------------------------------------------------------

class FetchTest : public StoreTest {
protected:
    // The base class must run first, since it opens the container that storeNames writes to. The
    // names hold what a text search can trip over: a comma, a quote, a backslash, the LIKE
    // wildcards, and accented letters in both cases.
    void SetUp() override
    {
        StoreTest::SetUp();
        storeNames({{"E1", "Hartlepool"},
                    {"E2", "Bristol, City of"},
                    {"E3", "école du Nord"},
                    {"E4", "100% Area_One"},
                    {"E5", "King's Lynn"},
                    {"E6", "Back\\slash"},
                    {"E7", "ÉCOLE SUD"},
                    {"E8", "hartlepool east"}});
    }

    // Returns the codes in the order names() yields them, by areaName and not by code. Expected
    // lists must follow that order.
    std::vector<std::string> codesContaining(const std::string &text)
    {
        std::vector<std::string> codes;
        for (const auto &r : names(NamesWhere::containsCaseInsensitive(&AreaCodeName::areaName, text)))
            codes.push_back(r.areaCode);
        return codes;
    }
};

TEST_F(FetchTest, ContainsIgnoresLetterCaseButNotAccentsAndMatchesEveryCharacterLiterally)
{
    struct Case {
        const char *text;
        std::vector<std::string> codes; // in areaName order (byte order)
    };
    // E7 comes before E3 in these lists because the UTF-8 bytes of "É" (C3 89) are lower than
    // those of "é" (C3 A9). If "%" or "_" acted as a wildcard, either would match all eight names
    // instead of E4 alone.
    const Case cases[] = {
        {"HARTLE", {"E1", "E8"}}, // start of the name, any case
        {"TLEPO", {"E1", "E8"}},  // middle
        {"POOL", {"E1", "E8"}},   // end
        {"ÉCOLE", {"E7", "E3"}},  // non-ASCII letters fold too
        {"école", {"E7", "E3"}},
        {"ecole", {}}, // an accent is not ignored
        {"%", {"E4"}}, // wildcards of LIKE mean nothing here
        {"_", {"E4"}},
        {"a_o", {"E4"}},
        {"'", {"E5"}},
        {"\\", {"E6"}},
        {", c", {"E2"}},
        {"", {"E4", "E6", "E2", "E1", "E5", "E8", "E7", "E3"}}, // empty text is in every name
    };
    for (const auto &c : cases)
        EXPECT_EQ(codesContaining(c.text), c.codes) << "search text: " << c.text;
}

TEST_F(FetchTest, SortsByTextInByteOrder)
{
    std::vector<std::string> ordered;
    for (const auto &r : names())
        ordered.push_back(r.areaName);
    // Byte order puts digits before capitals, capitals before small letters, and non-ASCII letters
    // last. So "King's Lynn" precedes "hartlepool east", which an order that ignored case would
    // turn round.
    EXPECT_EQ(ordered, (std::vector<std::string>{"100% Area_One", "Back\\slash", "Bristol, City of", "Hartlepool",
                                                 "King's Lynn", "hartlepool east", "ÉCOLE SUD", "école du Nord"}));
}

TEST_F(FetchTest, InEqualsAndConjunctionSelectTheMatchingRecords)
{
    auto context = container->newBackgroundContext();
    int day = 0;
    const std::vector<std::string> ages = {"00_04", "05_09", "90+"};
    context->batchInsert<AreaAgeDateCases>([&](AreaAgeDateCases &r) {
        // Eighteen records: two areas, three dates, three ages. The counter picks all the fields
        // and is stored as cases, so a value identifies its record. For 13: 13 / 9 = 1 gives E2,
        // 13 % 3 = 1 gives 05_09, and (13 / 3) % 3 = 1 gives 2021-03-02.
        if (day == 3 * 3 * 2)
            return false;
        r.areaCode = (day / 9) ? "E2" : "E1";
        r.age = ages[day % 3];
        r.date = "2021-03-0" + std::to_string(1 + (day / 3) % 3);
        r.cases = day;
        ++day;
        return true;
    });
    auto &tool = container->toolContext();
    // Sorts by date, newest first, then by area and age. Together these are the whole key, so no
    // two records tie and a limit cuts at a predictable place.
    auto fetch = [&](CasesWhere p, size_t limit = 0) {
        return tool.fetch<AreaAgeDateCases>({p, {{kDate, false}, {kAreaCode, true}, {kAge, true}}, limit});
    };

    EXPECT_EQ(fetch(CasesWhere::equals(kAreaCode, "E2")).size(), 9u);
    EXPECT_EQ(fetch(CasesWhere::in(kAge, {"90+"})).size(), 6u);
    // An empty list matches no record. It must not be taken as a missing filter, which would
    // return all 18.
    EXPECT_EQ(fetch(CasesWhere::in(kAge, {})).size(), 0u);

    // Six records match. The newest date holds values 6 to 8, of which 7 is age 05_09 and drops
    // out; the next date begins with 3. The limit applies after sorting, giving 6, 8, 3.
    const auto rows = fetch(CasesWhere::equals(kAreaCode, "E1") && CasesWhere::in(kAge, {"00_04", "90+"}), 3);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (AreaAgeDateCases{"00_04", "E1", 6, "2021-03-03"}));
    EXPECT_EQ(rows[1], (AreaAgeDateCases{"90+", "E1", 8, "2021-03-03"}));
    EXPECT_EQ(rows[2], (AreaAgeDateCases{"00_04", "E1", 3, "2021-03-02"}));

    // A list too long for one parameter per value takes another path; the answer is the same.
    std::vector<std::string> many = {"E2"};
    // None of these values equals a stored code, so the count stays that of E2 alone. Their quotes
    // and backslashes, and the control characters added below, would break a list that was joined
    // into one text without escaping.
    for (int i = 0; i < 1000; ++i)
        many.push_back("X" + std::to_string(i) + "\"\\");
    many.push_back("control\t\r\n\x01\x1f characters");
    EXPECT_EQ(fetch(CasesWhere::in(kAreaCode, many)).size(), 9u);
    // The long list must also combine with a second filter: E2 has one 05_09 record on each of
    // three dates.
    EXPECT_EQ(fetch(CasesWhere::in(kAreaCode, many) && CasesWhere::in(kAge, {"05_09"})).size(), 3u);
}

// A column is a member of the record type queried: a text, or a member of another record type,
// does not compile, so nothing a caller passes reaches the SQL as a column name.
template <typename T, typename Column>
concept FiltersOn = requires(Column column)
{
    // A requires expression is checked for validity and not run, so the concept is false where the
    // call would not compile, and the build goes on.
    Predicate<T>::equals(column, std::string());
};
// The same question for sorting, kept apart because the answers differ: the integer column cases
// can be sorted by but not filtered on.
template <typename T, typename Column>
concept SortsOn = requires(Column column)
{
    Order<T>(column);
};

TEST_F(FetchTest, ColumnsAreMembersOfTheRecordTypeAndValuesAreNeverSpliced)
{
    static_assert(FiltersOn<AreaCodeName, decltype(&AreaCodeName::areaName)>);
    static_assert(!FiltersOn<AreaCodeName, const char *>);
    static_assert(!FiltersOn<AreaCodeName, decltype(&AreaAgeDemographics::areaCode)>);
    static_assert(!FiltersOn<AreaAgeDateCases, decltype(&AreaAgeDateCases::cases)>, "filters test text columns");
    static_assert(SortsOn<AreaAgeDateCases, decltype(&AreaAgeDateCases::cases)>);
    static_assert(!SortsOn<AreaCodeName, const char *>);
    static_assert(!SortsOn<AreaCodeName, decltype(&AreaAgeDateCases::date)>);

    // Spliced into the SQL, the first text would make the condition true for every row and the
    // second would drop the table. As plain values they match nothing, and the eight names are
    // still there afterwards.
    EXPECT_TRUE(names(NamesWhere::equals(&AreaCodeName::areaName, "x' OR 1 OR 'x")).empty());
    EXPECT_TRUE(names(NamesWhere::in(&AreaCodeName::areaCode, {"E1'); DROP TABLE AreaCodeName; --"})).empty());
    EXPECT_EQ(names().size(), 8u);
}

// --- reset announcement --------------------------------------------------------------------------

TEST_F(StoreTest, EachResetAnnouncesOnceAfterTheToolContextWasReset)
{
    StoreHandle controller(container);
    // Each announcement records whether the tool context still held its pending insert.
    std::vector<bool> pendingAtAnnouncement;
    // Connected without a receiver object, the lambda runs directly in the emitting thread, inside
    // reset(). The vector is therefore filled by the time reset() returns, and it shows the state
    // at the moment of the signal.
    const auto connection = QObject::connect(&container->notifier(), &StoreNotifier::wasReset, [&] {
        pendingAtAnnouncement.push_back(container->toolContext().hasChanges());
    });

    container->toolContext().insert(AreaCodeName{"E06000001", "Hartlepool"});
    controller.reset();
    // One entry means one announcement, and false means the pending insert was already gone when
    // it was made. An announcement sent before the tool context was reset would record true.
    EXPECT_EQ(pendingAtAnnouncement, std::vector<bool>{false});
    container->toolContext().insert(AreaCodeName{"E06000001", "Hartlepool"});
    controller.reset();
    EXPECT_EQ(pendingAtAnnouncement, (std::vector<bool>{false, false}));
    // The lambda refers to a local vector while the container lives on in the fixture, so the
    // connection must end before the test body does.
    QObject::disconnect(connection);
}

TEST_F(StoreTest, AResetFromAWorkerNeverWaitsForTheMainThreadAndNotifiesOnTheWorker)
{
    StoreHandle controller(container);
    std::atomic<int> notified{0};
    // Not atomic, unlike the counter: the worker writes it before its result becomes ready, and
    // the main thread reads it after seeing that result ready, which orders the two accesses.
    std::thread::id notifiedOn;
    container->toolContext().insert(AreaCodeName{"E06000001", "Hartlepool"});
    const auto connection = QObject::connect(&container->notifier(), &StoreNotifier::wasReset, [&] {
        notifiedOn = std::this_thread::get_id();
        ++notified;
    });
    // The main thread serves no events meanwhile: a reset that waited for it would never end.
    auto worker = std::async(std::launch::async, [&] {
        controller.reset();
        return std::this_thread::get_id();
    });
    ASSERT_EQ(worker.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    // The worker's reset also dropped the insert left pending in the tool context, although that
    // insert was made on the main thread.
    EXPECT_FALSE(container->toolContext().hasChanges());
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(notifiedOn, worker.get());
    QObject::disconnect(connection);
}

// --- concurrency ---------------------------------------------------------------------------------

TEST_F(StoreTest, WritersAndTheToolContextWorkSideBySideWithoutBusyErrors)
{
    std::atomic<bool> stop{false};
    std::atomic<int> errors{0};
    // Runs on a thread of its own with a context of its own. Kind 0 adds 500 case records per
    // batch, kind 1 writes the same 100 population records again and again. It ends when told to
    // stop, or after 200 batches.
    auto writer = [&](int which) {
        auto context = container->newBackgroundContext();
        int batch = 0;
        // The catch sits inside the thread's function because an exception that left it would end
        // the process. A busy error is counted instead and fails the test below.
        try {
            while (!stop && batch < 200) {
                int n = 0;
                if (which == 0) {
                    context->run([&] {
                        context->batchInsert<AreaAgeDateCases>([&](AreaAgeDateCases &r) {
                            // The batch number is part of the date, so each batch brings 500 new
                            // keys and the table grows while the main thread reads it.
                            r = {"00_04", "E" + std::to_string(n), batch, "2021-" + std::to_string(batch)};
                            return n++ < 500;
                        });
                    });
                } else {
                    // From the second batch on, these keys are already stored, and without this
                    // rule the save would throw and count as an error.
                    context->setConflictRule(ConflictRule::Upsert);
                    context->run([&] {
                        for (n = 0; n < 100; ++n)
                            context->insert(AreaAgeDemographics{"00_04", "E" + std::to_string(n), batch});
                        context->save();
                    });
                }
                ++batch;
            }
        } catch (const StoreError &) {
            ++errors;
        }
    };
    std::thread cases(writer, 0), population(writer, 1);
    auto &tool = container->toolContext();
    int reads = 0;
    try {
        while (reads < 300) {
            tool.fetch<AreaAgeDateCases>({CasesWhere::equals(kAreaCode, "E7"), {{kDate, false}}, 14});
            tool.count<AreaAgeDemographics>();
            ++reads;
        }
    } catch (const StoreError &) {
        ++errors;
    }
    // Comes after the catch, so the writers are told to stop even if a read failed. Both must be
    // joined before the locals they refer to go out of scope.
    stop = true;
    cases.join();
    population.join();
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(reads, 300);
}

// The importer commits page after page, beginning the next page's transaction at once; a second
// writer (the population import) that asks meanwhile writes after the page being written, instead
// of polling for a gap until its busy timeout runs out.
TEST_F(StoreTest, AWriterAskingWhileAnotherCommitsPageAfterPageGetsTheNextTurn)
{
    // Counts committed pages: it is raised after the commit, so a page still being written is not
    // included.
    std::atomic<int> pages{0};
    std::atomic<bool> otherWrote{false};
    std::thread importer([&] {
        auto context = container->newBackgroundContext();
        // The page limit ends the importer even if the other writer gets no turn, so starvation
        // shows as a failed expectation and not as a test that hangs.
        for (int page = 0; page < 2000 && !otherWrote; ++page) {
            context->beginTransaction();
            int n = 0;
            context->batchInsert<AreaAgeDateCases>([&](AreaAgeDateCases &r) {
                r = {"00_04", "E" + std::to_string(n), page, "2021-06-01"};
                return n++ < 50;
            });
            // A page's download keeps its transaction open for a while.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            context->commitTransaction();
            ++pages;
        }
    });
    // The second writer must ask while the importer is at work. Asking before its first page would
    // meet an idle store and prove nothing.
    ASSERT_TRUE(test::waitFor([&] { return pages > 0; }));
    auto population = container->newBackgroundContext();
    const int asked = pages;
    population->insert(AreaAgeDemographics{"00_04", "E1", 1000});
    // Blocks until this context gets its turn to write, while the importer goes on committing. The
    // pages read just before and just after it bracket that wait.
    population->save();
    const int wrote = pages;
    otherWrote = true;
    importer.join();
    // Its turn comes after the page being written. How many pages pass between reading the count and
    // asking depends on how busy the machine is, so only starving is a failure: a writer that polled
    // for a gap would find one by luck, if at all, long after its turn.
    RecordProperty("pagesWhileWaiting", wrote - asked);
    EXPECT_LT(wrote, 2000) << "the second writer waited until the importer ran out of pages";
}

// --- dates and the file's layout ----------------------------------------------------------------

// Dates are kept compactly; every text comes back exactly as it went in and predicates on dates
// still compare texts.
TEST_F(StoreTest, DatesComeBackAsTheyWentInAndPredicatesOnThemCompareTexts)
{
    // Some texts have the service's form, including impossible dates such as 9999-99-99. Others
    // miss it narrowly: no dashes, a trailing space, slashes, a letter in place of a digit, or
    // nothing at all.
    const std::vector<std::string> dates = {"2021-01-02", "2021-01-10",  "0000-00-00", "9999-99-99", "2021-1-2",
                                            "20210102",   "2021-01-02 ", "",           "2021/01/02", "2021-01-0x",
                                            "a"};
    auto context = container->newBackgroundContext();
    std::size_t i = 0;
    context->batchInsert<AreaAgeDateCases>([&](AreaAgeDateCases &r) {
        if (i == dates.size())
            return false;
        // The index is stored as cases, so a fetched record tells which text it was given,
        // whatever order the records come back in.
        r = {"00_04", "E1", int(i), dates[i]};
        ++i;
        return true;
    });
    auto &tool = container->toolContext();
    std::vector<std::string> fetched;
    for (const auto &r : tool.fetch<AreaAgeDateCases>()) {
        fetched.push_back(r.date);
        EXPECT_EQ(r.date, dates[std::size_t(r.cases)]);
    }
    // Nothing was merged: "2021-01-02", "20210102" and "2021-01-02 " are three keys. A compact
    // form that mapped two of them to one value would lose a record here.
    EXPECT_EQ(fetched.size(), dates.size());
    // Dates in the service's form sort in text order.
    std::vector<std::string> sorted;
    for (const auto &r : tool.fetch<AreaAgeDateCases>(
             {CasesWhere::in(kDate, {"2021-01-10", "0000-00-00", "2021-01-02", "9999-99-99"}), {{kDate, true}}, 0}))
        sorted.push_back(r.date);
    EXPECT_EQ(sorted, (std::vector<std::string>{"0000-00-00", "2021-01-02", "2021-01-10", "9999-99-99"}));
    const auto count = [&](CasesWhere where) { return tool.count<AreaAgeDateCases>({where, {}, 0}); };
    EXPECT_EQ(count(CasesWhere::equals(kDate, "2021-01-02")), 1u);
    EXPECT_EQ(count(CasesWhere::equals(kDate, "20210102")), 1u);
    EXPECT_EQ(count(CasesWhere::equals(kDate, "2021-1-2")), 1u);
    EXPECT_EQ(count(CasesWhere::containsCaseInsensitive(kDate, "01-0")),
              3u); // "2021-01-02", its copy with a space, "2021-01-0x"
    // 302 values, 300 of them the same and not stored. Two records match, one with a date in the
    // service's form and one without, so the long list must find both kinds.
    std::vector<std::string> many(300, "1999-01-01");
    many.push_back("2021-01-10");
    many.push_back("a");
    EXPECT_EQ(count(CasesWhere::in(kDate, many)), 2u);
}

// A store written before dates were kept compactly is brought to the new layout once, in place,
// on first open, and keeps every record and its key.
TEST(StoreOpenTest, AStoreOfTheEarlierLayoutIsMigratedOnceOnFirstOpen)
{
    test::TempStoreDir dir;
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(dir.file().c_str(), &db), SQLITE_OK);
        // Written through SQLite directly, since opening a Container would create the present
        // layout. The date '2021-1-3' is there to show that a text outside the service's form
        // survives the migration.
        const char *earlier = R"sql(
PRAGMA journal_mode = WAL;
CREATE TABLE AreaAgeDateCases (areaCode TEXT NOT NULL, date TEXT NOT NULL, age TEXT NOT NULL,
    cases INTEGER NOT NULL, PRIMARY KEY (areaCode, date, age)) WITHOUT ROWID;
CREATE TABLE AreaAgeDemographics (areaCode TEXT NOT NULL, age TEXT NOT NULL, population INTEGER NOT NULL,
    PRIMARY KEY (areaCode, age)) WITHOUT ROWID;
CREATE TABLE AreaCodeName (areaCode TEXT NOT NULL PRIMARY KEY, areaName TEXT NOT NULL) WITHOUT ROWID;
CREATE INDEX AreaCodeNameByName ON AreaCodeName (areaName);
INSERT INTO AreaAgeDateCases VALUES ('E2', '2021-01-01', '00_04', 1), ('E2', '2021-01-02', '00_04', 2),
    ('E1', '2021-01-02', '90+', 3), ('E1', '2021-01-02', '00_04', 4), ('E1', '2021-1-3', '00_04', 5);
INSERT INTO AreaAgeDemographics VALUES ('E1', '00_04', 100);
INSERT INTO AreaCodeName VALUES ('E1', 'Hartlepool');
)sql";
        ASSERT_EQ(sqlite3_exec(db, earlier, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    // In key order: area, then date, then age. "2021-1-3" follows "2021-01-02" because at the
    // first difference '0' is lower than '1', so the two forms of date still sort together as
    // texts.
    const std::vector<AreaAgeDateCases> expected = {{"00_04", "E1", 4, "2021-01-02"},
                                                    {"90+", "E1", 3, "2021-01-02"},
                                                    {"00_04", "E1", 5, "2021-1-3"},
                                                    {"00_04", "E2", 1, "2021-01-01"},
                                                    {"00_04", "E2", 2, "2021-01-02"}};
    const Query<AreaAgeDateCases> all{{}, {{kAreaCode, true}, {kDate, true}, {kAge, true}}, 0};
    // Describes the file as one text, the layout version followed by the table's CREATE statement,
    // for instance "1 CREATE TABLE ...". It uses a connection of its own, so it sees what is in
    // the file and not what a container holds.
    const auto layout = [&] {
        sqlite3 *db = nullptr;
        sqlite3_open(dir.file().c_str(), &db);
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT (SELECT user_version FROM pragma_user_version) || ' ' || sql FROM sqlite_master "
                           "WHERE name = 'AreaAgeDateCases'",
                           -1, &statement, nullptr);
        std::string text = sqlite3_step(statement) == SQLITE_ROW
                               ? reinterpret_cast<const char *>(sqlite3_column_text(statement, 0))
                               : "";
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return text;
    };
    {
        auto container = Container::open(dir.file());
        auto &tool = container->toolContext();
        EXPECT_EQ(tool.fetch<AreaAgeDateCases>(all), expected);
        EXPECT_EQ(tool.fetch<AreaAgeDemographics>().size(), 1u);
        EXPECT_EQ(tool.fetch<AreaCodeName>().size(), 1u);
        // The key still holds: a stored key takes the new values.
        auto context = container->newBackgroundContext();
        // Writes one record, the key of expected[0] with cases 40 in place of 4. The lambda is
        // mutable because the counter that ends the batch lives inside it.
        context->batchInsert<AreaAgeDateCases>([n = 0](AreaAgeDateCases &r) mutable {
            r = {"00_04", "E1", 40, "2021-01-02"};
            return n++ == 0;
        });
        // The count is still five, so the new values replaced the old record. Had the migration
        // lost the key, there would be six.
        EXPECT_EQ(tool.count<AreaAgeDateCases>(), expected.size());
    }
    const std::string migrated = layout();
    EXPECT_EQ(migrated.substr(0, 2), "1 ") << migrated;
    EXPECT_NE(migrated.find("date DESC"), std::string::npos) << migrated;
    // Opening again changes nothing.
    auto container = Container::open(dir.file());
    auto records = container->toolContext().fetch<AreaAgeDateCases>(all);
    ASSERT_EQ(records.size(), expected.size());
    // The 40 written after the migration is still there, so the second open did not bring back
    // earlier values.
    EXPECT_EQ(records[0].cases, 40);
    EXPECT_EQ(layout(), migrated);
}

TEST(StoreOpenTest, AStoreOfANewerLayoutIsRefused)
{
    test::TempStoreDir dir;
    // Creates a valid store and drops the returned pointer at once. The version is then changed
    // from outside, and the next open meets it.
    Container::open(dir.file());
    sqlite3 *db = nullptr;
    sqlite3_open(dir.file().c_str(), &db);
    sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    // A try block and not EXPECT_THROW, because the message matters as well: it has to tell the
    // user that the store is newer.
    try {
        Container::open(dir.file());
        FAIL() << "opened a store of a newer layout";
    } catch (const StoreError &error) {
        EXPECT_NE(std::string(error.what()).find("newer"), std::string::npos) << error.what();
    }
}

// --- one transaction per page ----------------------------------------------------------------

// A page of an update: one transaction on a context that lives across pages, a savepoint per batch.
TEST_F(StoreTest, APageTransactionKeepsTheBatchesBeforeAFailingOneAndAnnouncesAtCommit)
{
    std::vector<RecordType> announced;
    container->addChangeObserver([&](RecordType type, const Context *) { announced.push_back(type); });
    auto context = container->newBackgroundContext();
    context->setConflictRule(ConflictRule::Upsert);
    // Each batch offers two records, ages 00_04 and 05_09, for one date. With failAt -1 it runs to
    // its end; with failAt 1 it throws after the first record was handed over, so there is
    // something to undo.
    const auto batch = [&](const std::string &date, int failAt) {
        int n = 0;
        return context->batchInsert<AreaAgeDateCases>([&](AreaAgeDateCases &r) {
            if (n == failAt)
                throw std::runtime_error("a row of the batch is malformed");
            r = {n ? "05_09" : "00_04", "E06000001", n, date};
            return n++ < 2;
        });
    };
    const auto stored = [&] { return container->toolContext().count<AreaAgeDateCases>(); };

    context->beginTransaction();
    batch("2021-01-02", -1);
    context->withinSavepoint([&] { batch("2021-01-01", -1); });
    EXPECT_THROW(context->withinSavepoint([&] {
        batch("2020-12-31", -1);
        batch("2020-12-30", 1); // the whole savepoint goes, not only this batch insert
    }),
                 std::runtime_error);
    // A batch that fails outside withinSavepoint is undone as well, by itself, and the transaction
    // stays open for the work that follows.
    EXPECT_THROW(batch("2020-12-29", 1), std::runtime_error);
    context->insert(AreaCodeName{"E06000001", "Hartlepool"});
    // Inside a transaction a save writes the pending inserts into it but does not commit; that is
    // left to commitTransaction().
    context->save();
    // Nothing is visible to other connections, nor announced, before the commit.
    EXPECT_EQ(stored(), 0u);
    EXPECT_TRUE(announced.empty());
    EXPECT_TRUE(context->inTransaction());
    context->commitTransaction();
    EXPECT_FALSE(context->inTransaction());
    // Two successful batches changed the case records, yet the commit announces the type once. The
    // types come in the order in which they were first changed.
    EXPECT_EQ(announced, (std::vector<RecordType>{RecordType::AreaAgeDateCases, RecordType::AreaCodeName}));
    // Lists the distinct dates. Comparing with the last one added is enough because the fetch is
    // sorted by date, which puts equal dates side by side.
    const auto dates = [&] {
        std::vector<std::string> out;
        for (const auto &r : container->toolContext().fetch<AreaAgeDateCases>({{}, {{kDate, true}}, 0}))
            if (out.empty() || out.back() != r.date)
                out.push_back(r.date);
        return out;
    };
    EXPECT_EQ(dates(), (std::vector<std::string>{"2021-01-01", "2021-01-02"}));
    EXPECT_EQ(stored(), 4u);

    // The same context goes on with the next page; a rolled-back page leaves nothing.
    context->beginTransaction();
    batch("2020-06-01", -1);
    // Rolling back discards the announcements along with the records: the list below still has the
    // two entries of the first commit.
    context->rollbackTransaction();
    EXPECT_EQ(stored(), 4u);
    EXPECT_EQ(announced.size(), 2u);
    // A context dropped in the middle of a page leaves the store as it was and unlocked.
    context->beginTransaction();
    batch("2020-06-02", -1);
    // This is the smart pointer's reset, which destroys the context with its transaction open, and
    // not Context::reset(), which drops pending inserts.
    context.reset();
    EXPECT_EQ(stored(), 4u);
    auto other = container->newBackgroundContext();
    // Even an empty batch has to begin and commit a write, so it would fail if the dropped context
    // still held the write lock.
    EXPECT_NO_THROW(other->batchInsert<AreaCodeName>([](AreaCodeName &) { return false; }));
}

TEST_F(StoreTest, MisusedTransactionsFailWithAStoreError)
{
    auto context = container->newBackgroundContext();
    EXPECT_THROW(context->commitTransaction(), StoreError);
    EXPECT_THROW(context->withinSavepoint([] {}), StoreError);
    context->beginTransaction();
    EXPECT_THROW(context->beginTransaction(), StoreError);
    // The refused second begin leaves the first transaction intact, so it can still be committed.
    context->commitTransaction();
}

// --- the write-ahead log ------------------------------------------------------------------------

TEST_F(StoreTest, ACheckpointEmptiesTheLogAndDoesNotWaitLongForAReader)
{
    // SQLite keeps the write-ahead log beside the database, under the same name with "-wal" added.
    const auto wal = dir.file().string() + "-wal";
    auto writer = container->newBackgroundContext();
    // Turns off automatic checkpoints on the writer, which would otherwise empty the log during
    // the writes and leave nothing for the explicit checkpoint to show.
    writer->setAutoCheckpoint(0);
    // Adds 20000 records with area codes numbered from the given start. The starts 0, 100000 and
    // 200000 lie far enough apart that no key repeats, hence 60000 records at the end.
    const auto write = [&](int from) {
        int n = 0;
        writer->batchInsert<AreaAgeDateCases>([&](AreaAgeDateCases &r) {
            r = {"00_04", "E" + std::to_string(from + n), n, "2021-01-01"};
            return n++ < 20000;
        });
    };
    write(0);
    // A precondition: if the log were small to begin with, finding it empty afterwards would say
    // nothing.
    ASSERT_GT(std::filesystem::file_size(wal), 100'000u);
    auto result = container->checkpoint();
    EXPECT_TRUE(result.complete);
    EXPECT_EQ(result.logBytes, 0u);
    EXPECT_EQ(std::filesystem::file_size(wal), 0u);

    // A reader in the middle of a read keeps the log: the checkpoint gives up after its patience
    // and says so, and the records are all there.
    write(100000);
    sqlite3 *reader = nullptr;
    ASSERT_EQ(sqlite3_open(dir.file().c_str(), &reader), SQLITE_OK);
    // BEGIN alone takes no snapshot in SQLite; the SELECT does, and the open transaction holds on
    // to it. The write that follows lies beyond that snapshot, so the log cannot be emptied while
    // the reader stays.
    ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM AreaCodeName", nullptr, nullptr, nullptr), SQLITE_OK);
    write(200000);
    result = container->checkpoint(std::chrono::milliseconds(50));
    sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(reader);
    EXPECT_FALSE(result.complete);
    // With the reader gone, the same call completes: giving up earlier left the log in order for a
    // later try.
    result = container->checkpoint();
    EXPECT_TRUE(result.complete);
    EXPECT_EQ(result.logBytes, 0u);
    EXPECT_EQ(container->toolContext().count<AreaAgeDateCases>(), 60000u);
}

// --- opening -------------------------------------------------------------------------------------

TEST(StoreOpenTest, AStoreOpensAgainWithItsRecords)
{
    test::TempStoreDir dir;
    {
        // The inner scope releases the container, so the open below reads the records from the
        // file.
        auto container = Container::open(dir.file());
        auto context = container->newBackgroundContext();
        context->insert(AreaCodeName{"E06000001", "Hartlepool"});
        context->save();
    }
    auto container = Container::open(dir.file());
    EXPECT_EQ(container->toolContext().fetch<AreaCodeName>().size(), 1u);
    auto readOnly = Container::open(dir.file(), Container::OpenMode::ReadOnly);
    EXPECT_EQ(readOnly->toolContext().fetch<AreaCodeName>().size(), 1u);
    // An insert merely waits in the context, so it is accepted even in a read-only store. The
    // refusal comes with the save, the first step that has to write.
    readOnly->toolContext().insert(AreaCodeName{"E06000002", "Middlesbrough"});
    EXPECT_THROW(readOnly->toolContext().save(), StoreError);
}

TEST(StoreOpenTest, UnusableLocationsFailWithADescriptionAndDetails)
{
    test::TempStoreDir dir;
    // A file where the folder should be.
    {
        QFile blocker(QString::fromStdString((dir.path() / "blocked").string()));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    try {
        Container::open(dir.path() / "blocked" / "Tessaly.sqlite");
        FAIL() << "opened a store below a file";
    } catch (const StoreError &error) {
        // The details must name the place that failed, so that a user can find it.
        EXPECT_NE(std::string(error.details()).find("blocked"), std::string::npos) << error.details();
    }
    // A file that is not a database.
    {
        QFile garbage(QString::fromStdString(dir.file("garbage.sqlite").string()));
        ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
        // Enough bytes to look like a file with content, but without the header of a SQLite
        // database. An empty file would not do, since SQLite takes one for a new database.
        garbage.write(QByteArray(4096, 'x'));
    }
    EXPECT_THROW(Container::open(dir.file("garbage.sqlite")), StoreError);
    // No store to read.
    EXPECT_THROW(Container::open(dir.file("missing.sqlite"), Container::OpenMode::ReadOnly), StoreError);
}

} // namespace
