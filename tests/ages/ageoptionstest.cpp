// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ages/ageoptions.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

using tessaly::ages::AgeOption;
using tessaly::ages::AgeOptionList;
using tessaly::ages::AgeOptions;

namespace {

// Checks the list of age bands and their on/off flags: its defaults, the signals around a change,
// the input it refuses and its use as a Qt list model. The tests change it through setOptions(),
// setEnabled(), toggle() or setData() and read it back as whole lists or enabled codes. kBands is
// the expected order, from which allWith() builds full lists and indexOf() finds rows.
const std::vector<std::string> kBands = {"00_04", "05_09", "10_14", "15_19", "20_24", "25_29", "30_34",
                                         "35_39", "40_44", "45_49", "50_54", "55_59", "60_64", "65_69",
                                         "70_74", "75_79", "80_84", "85_89", "90+"};

AgeOptionList allWith(bool enabled)
{
    AgeOptionList list;
    for (const auto &age : kBands)
        list.push_back({age, enabled});
    return list;
}

int indexOf(const std::string &age)
{
    // The position in kBands is the row in the model: "10_14" gives 2 and "90+" gives 18. An
    // unknown code gives 19, one past the last row.
    return int(std::find(kBands.begin(), kBands.end(), age) - kBands.begin());
}

} // namespace

TEST(AgeOptions, StartsWithTheNineteenBandsAndOnly10To14Enabled)
{
    AgeOptions options;
    ASSERT_EQ(options.options().size(), kBands.size());
    for (size_t i = 0; i < kBands.size(); ++i) {
        EXPECT_EQ(options.options()[i].age, kBands[i]);
        EXPECT_EQ(options.options()[i].isEnabled, kBands[i] == "10_14") << kBands[i];
    }
    EXPECT_EQ(options.enabledAges(), std::vector<std::string>{"10_14"});
}

TEST(AgeOptions, EnabledAgesFollowTheListOrderWhateverTheOrderOfSwitching)
{
    struct Case {
        const char *name;
        AgeOptionList start;
        std::vector<std::string> switchOn;
        std::vector<std::string> expected;
    };
    // The last two cases switch on the same bands in opposite orders and expect the same result,
    // so a list built in order of switching would fail one of them.
    const Case cases[] = {
        {"none", allWith(false), {}, {}},
        {"all", allWith(true), {}, kBands},
        {"90+ then 00_04", allWith(false), {"90+", "00_04"}, {"00_04", "90+"}},
        {"00_04 then 90+", allWith(false), {"00_04", "90+"}, {"00_04", "90+"}},
    };
    for (const auto &c : cases) {
        AgeOptions options;
        // Replaces the defaults first; otherwise 10_14 would already be on and appear in the
        // results.
        ASSERT_TRUE(options.setOptions(c.start)) << c.name;
        for (const auto &age : c.switchOn)
            ASSERT_TRUE(options.setEnabled(indexOf(age), true)) << c.name;
        EXPECT_EQ(options.enabledAges(), c.expected) << c.name;
    }
}

TEST(AgeOptions, OneToggleDeliversOneListBeforeItIsStored)
{
    AgeOptions options;
    std::vector<AgeOptionList> delivered;
    std::vector<AgeOptionList> storedAtDelivery;
    // Connected without a context object, so the lambda runs inside toggle(). Reading
    // options.options() there records what was stored at the moment of the announcement.
    QObject::connect(&options, &AgeOptions::optionsAboutToChange, [&](const AgeOptionList &list) {
        delivered.push_back(list);
        storedAtDelivery.push_back(options.options());
    });

    QSignalSpy after(&options, &AgeOptions::optionsChanged);
    options.toggle(indexOf("45_49"));

    ASSERT_EQ(delivered.size(), 1u);
    // The defaults plus row 9, so 10_14 and 45_49 are on.
    AgeOptionList expected = tessaly::ages::defaultOptions();
    expected[size_t(indexOf("45_49"))].isEnabled = true;
    EXPECT_EQ(delivered[0], expected);
    EXPECT_EQ(storedAtDelivery[0], tessaly::ages::defaultOptions()) << "the announcement runs ahead of the store";
    EXPECT_EQ(options.options(), expected);
    EXPECT_EQ(after.count(), 1);

    // Toggling back restores the list and announces a second change.
    options.toggle(indexOf("45_49"));
    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_EQ(delivered[1], tessaly::ages::defaultOptions());
    // The spy counts from the start of the test: one for each toggle.
    EXPECT_EQ(after.count(), 2);
}

TEST(AgeOptions, ListenerThatIsGoneHearsNothingMore)
{
    // A screen connects with itself as the context: once it is destroyed, the shared options
    // must not call into it.
    AgeOptions options;
    int deliveries = 0;
    {
        QObject screen;
        QObject::connect(&options, &AgeOptions::optionsAboutToChange, &screen,
                         [&](const AgeOptionList &) { ++deliveries; });
        options.toggle(0);
        EXPECT_EQ(deliveries, 1);
    }
    // Qt removed the connection when its context object was destroyed at the end of the block, so
    // the count stays at 1.
    options.toggle(0);
    EXPECT_EQ(deliveries, 1);
}

TEST(AgeOptions, RefusesListsThatAreNotTheFixedBands)
{
    AgeOptions options;
    int deliveries = 0;
    QObject::connect(&options, &AgeOptions::optionsAboutToChange, [&](const AgeOptionList &) { ++deliveries; });

    // Each list breaks one rule: two bands swapped, the last one missing, or the last one renamed.
    // All their flags are on, so a list stored despite the refusal would differ from the defaults
    // compared below.
    AgeOptionList reordered = allWith(true);
    std::swap(reordered[0], reordered[1]);
    AgeOptionList shorter = allWith(true);
    shorter.pop_back();
    AgeOptionList renamed = allWith(true);
    renamed.back().age = "90_94";
    for (const auto &bad : {reordered, shorter, renamed, AgeOptionList{}})
        EXPECT_FALSE(options.setOptions(bad));
    // Valid rows run from 0 to 18; these two lie just outside each end.
    EXPECT_FALSE(options.setEnabled(-1, true));
    EXPECT_FALSE(options.setEnabled(19, true));
    EXPECT_EQ(options.options(), tessaly::ages::defaultOptions());
    EXPECT_EQ(deliveries, 0);
}

TEST(AgeOptions, ListModelServesAToggleGrid)
{
    AgeOptions options;
    // Watches the model for the rest of the test and aborts it if the model breaks the rules of
    // QAbstractItemModel, for instance in its indexes or change signals.
    QAbstractItemModelTester tester(&options, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const auto roles = options.roleNames();
    // Roles are looked up by the names a view uses, so the test does not depend on their numbers.
    const int ageRole = roles.key("age");
    const int enabledRole = roles.key("isEnabled");
    ASSERT_EQ(options.rowCount(), 19);
    EXPECT_EQ(options.data(options.index(18), ageRole).toString(), "90+");
    EXPECT_TRUE(options.data(options.index(2), enabledRole).toBool());

    QSignalSpy changed(&options, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&options, &QAbstractItemModel::modelReset);
    ASSERT_TRUE(options.setData(options.index(5), true, enabledRole));
    ASSERT_EQ(changed.count(), 1);
    // Arguments 0 and 1 of dataChanged are the top-left and bottom-right indexes. Row 5 in both
    // means that just the toggled band is announced, and the absence of a reset means a view can
    // keep its other items.
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 5);
    EXPECT_EQ(changed[0][1].value<QModelIndex>().row(), 5);
    EXPECT_EQ(reset.count(), 0);
    // 10_14 is on by default and row 5 is 25_29.
    EXPECT_EQ(options.enabledAgesList(), (QStringList{"10_14", "25_29"}));
    EXPECT_FALSE(options.setData(options.index(5), false, ageRole)) << "the band text is fixed";
    // Row 19 does not exist, so index() returns an invalid index and data() must answer with an
    // empty QVariant.
    EXPECT_FALSE(options.data(options.index(19), ageRole).isValid());
}

TEST(AgeOptions, BandsReadAsRangesWhileTheirCodesStay)
{
    struct Case {
        const char *code;
        const char *label;
    };
    // A range loses its leading zeros and gets an en dash, so "05_09" reads 5–9. Codes without
    // digits on both sides of an underscore come back unchanged.
    const Case cases[] = {
        {"00_04", "0\u20134"}, {"05_09", "5\u20139"}, {"10_14", "10\u201314"}, {"85_89", "85\u201389"},
        {"90+", "90+"},        {"_04", "_04"},        {"10_", "10_"},          {"ab_cd", "ab_cd"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(tessaly::ages::bandLabel(c.code), QString::fromUtf8(c.label)) << c.code;

    AgeOptions options;
    const int labelRole = options.roleNames().key("label");
    EXPECT_EQ(options.data(options.index(0), labelRole).toString(), QString::fromUtf8("0\u20134"));
    // The same row still gives the stored code through the age role; the label is for display.
    EXPECT_EQ(options.data(options.index(0), options.roleNames().key("age")).toString(), "00_04");
}
