// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A store file that is damaged is moved aside, never deleted, and a fresh store takes its
// place; a store that cannot be written opens for viewing.

#include "app/storerecovery.h"
#include "app/storeopening.h"
#include "app/tessalyapp.h"
#include "import/dataupdater.h"
#include "support/exportrun.h"
#include "support/storesupport.h"
#include "support/testsupport.h"

#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

#include <gtest/gtest.h>

#include <cstdlib>

#include <unistd.h>

Q_IMPORT_QML_PLUGIN(TessalyPlugin)

using namespace tessaly;

namespace {

void writeFile(const std::filesystem::path &path, const QByteArray &bytes)
{
    QFile file(QString::fromStdString(path.string()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const std::filesystem::path &path)
{
    QFile file(QString::fromStdString(path.string()));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QQuickItem *findItem(QQuickItem *from, const char *name)
{
    for (QQuickItem *child : from->childItems()) {
        if (child->objectName() == QLatin1String(name))
            return child;
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// Presses a button of the recovery window once it is on screen.
template <const char *Name> void press(QQuickWindow *window)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QQuickItem *button = findItem(window->contentItem(), Name);
    ASSERT_NE(button, nullptr) << Name;
    const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
}
constexpr char moveAsideButton[] = "moveAsideButton";
constexpr char quitButton[] = "quitButton";

TEST(StoreRecovery, DamagedFilesAreMovedAsideAndAFreshStoreOpens)
{
    const std::vector<std::pair<const char *, QByteArray>> damages = {
        {"not a database", QByteArray(8192, 'z')},
        {"cut-off database header", QByteArray("SQLite format 3\0", 16) + QByteArray(100, '\x01')},
    };
    for (const auto &[name, bytes] : damages) {
        SCOPED_TRACE(name);
        test::TempStoreDir dir;
        const auto file = dir.file();
        writeFile(file, bytes);
        const OpenedStore opened = openStore(file);
        EXPECT_FALSE(opened.container);
        EXPECT_TRUE(opened.damaged);
        ASSERT_TRUE(opened.error);
        // A journal left beside the damaged file goes with it.
        writeFile(std::filesystem::path(file.string() + "-wal"), "journal");

        // Quit leaves everything where it was.
        setStoreRecoveryWindowHook(&press<quitButton>);
        EXPECT_FALSE(askToMoveDamagedStoreAside(file, opened.error->what()));
        EXPECT_EQ(readFile(file), bytes);

        setStoreRecoveryWindowHook(&press<moveAsideButton>);
        EXPECT_TRUE(askToMoveDamagedStoreAside(file, opened.error->what()));
        setStoreRecoveryWindowHook(nullptr);
        const auto aside = moveDamagedStoreAside(file);
        EXPECT_NE(aside.filename().string().find("Tessaly.sqlite.damaged-"), std::string::npos) << aside;
        EXPECT_EQ(readFile(aside), bytes) << "the damaged file is kept as it was";
        EXPECT_EQ(readFile(std::filesystem::path(aside.string() + "-wal")), "journal");
        EXPECT_FALSE(std::filesystem::exists(file.string() + "-wal"));

        const OpenedStore fresh = openStore(file);
        ASSERT_TRUE(fresh.container) << (fresh.error ? fresh.error->what() : "");
        EXPECT_FALSE(fresh.container->isReadOnly());
        EXPECT_TRUE(fresh.container->toolContext().fetch<store::AreaCodeName>().empty());

        // A second damage on the same second does not overwrite the first one's file.
        writeFile(file, bytes);
        EXPECT_NE(moveDamagedStoreAside(file), aside);
        EXPECT_EQ(readFile(aside), bytes);
    }
}

// Makes a folder, or one file in it, read-only for the length of a test: by its permissions for a
// user, and for root (who writes regardless of them) by a read-only bind mount over the folder.
class ReadOnlyPlace {
public:
    enum class Kind { File, Folder, Disk };

    // Whether this kind can be made here; root cannot be refused by permissions, a user cannot mount.
    static bool possible(Kind kind) { return (kind == Kind::Disk) == (geteuid() == 0); }

    ReadOnlyPlace(Kind kind, const std::filesystem::path &file) : m_kind(kind), m_file(file)
    {
        const std::string folder = file.parent_path().string();
        switch (kind) {
        case Kind::File:
            std::filesystem::permissions(file, std::filesystem::perms::owner_read);
            break;
        case Kind::Folder:
            std::filesystem::permissions(folder,
                                         std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
            break;
        case Kind::Disk:
            m_mounted = std::system(("mount --bind '" + folder + "' '" + folder + "' && mount -o remount,ro,bind '" +
                                     folder + "' '" + folder + "'")
                                        .c_str()) == 0;
            break;
        }
    }
    ~ReadOnlyPlace()
    {
        const std::string folder = m_file.parent_path().string();
        if (m_kind == Kind::Disk && m_mounted) [[maybe_unused]]
            const int rc = std::system(("umount '" + folder + "'").c_str());
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
        std::filesystem::permissions(m_file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
    bool ready() const { return m_kind != Kind::Disk || m_mounted; }

private:
    Kind m_kind;
    std::filesystem::path m_file;
    bool m_mounted = false;
};

// A store that cannot be written, for whichever reason, opens for viewing; an update says why it
// cannot write and changes nothing.
TEST(StoreRecovery, AStoreThatCannotBeWrittenOpensForViewing)
{
    struct Case {
        const char *name;
        ReadOnlyPlace::Kind kind;
        const char *reason; // part of the reason the store gives
    };
    const Case cases[] = {
        {"read-only file", ReadOnlyPlace::Kind::File, "is read-only"},
        {"read-only folder", ReadOnlyPlace::Kind::Folder, "cannot be written"},
        {"read-only disk", ReadOnlyPlace::Kind::Disk, "mounted read-only"},
    };
    int tried = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (!ReadOnlyPlace::possible(c.kind))
            continue;
        test::TempStoreDir dir;
        const auto file = dir.file();
        {
            auto container = store::Container::open(file);
            auto context = container->newBackgroundContext();
            bool done = false;
            context->batchInsert<store::AreaCodeName>([&](store::AreaCodeName &r) {
                r = {"E1", "Ay"};
                return !std::exchange(done, true);
            });
        }
        const QByteArray before = readFile(file);
        ReadOnlyPlace place(c.kind, file);
        if (!place.ready())
            continue;
        ++tried;
        const OpenedStore opened = openStore(file);
        ASSERT_TRUE(opened.container) << (opened.error ? opened.error->what() : "");
        EXPECT_TRUE(opened.container->isReadOnly());
        EXPECT_FALSE(opened.damaged);
        EXPECT_NE(opened.container->readOnlyReason().find(c.reason), std::string::npos)
            << opened.container->readOnlyReason();
        EXPECT_EQ(opened.container->toolContext().fetch<store::AreaCodeName>().size(), 1u);

        // Searches read it through their own read-only connection.
        auto reader = opened.container->newReadOnlyContext();
        EXPECT_EQ(reader->fetch<store::AreaCodeName>().size(), 1u);

        importer::DataUpdater updater(store::StoreHandle(opened.container),
                                      {QString::fromStdString((dir.path() / "settings.ini").string()), {}, nullptr});
        const importer::UpdateOutcome outcome = updater.runUpdate();
        ASSERT_TRUE(outcome.error);
        EXPECT_NE(importer::describe(outcome.error).find(c.reason), std::string::npos)
            << importer::describe(outcome.error);
        EXPECT_EQ(readFile(file), before);
    }
    if (tried == 0)
        GTEST_SKIP() << "no read-only place could be made here";
}

// Damage met while the window is open (here by the start-up's population import and the list's
// first search) ends the event loop with the error, so that the program can offer to move the
// store aside; nothing is written meanwhile.
TEST(StoreRecovery, DamageFoundWhileRunningIsHandedOnForRecovery)
{
    test::TempStoreDir dir;
    const auto file = dir.file();
    ASSERT_TRUE(test::writeStoreWithDamagedPages(file));
    const OpenedStore opened = openStore(file);
    ASSERT_TRUE(opened.container) << "the header and the schema are intact";
    TessalyApp app(opened.container);
    ASSERT_TRUE(app.load());
    EXPECT_TRUE(test::waitFor([&] { return app.storeDamage().has_value(); }, 60000));
    ASSERT_TRUE(app.storeDamage());
    EXPECT_TRUE(store::isDamage(*app.storeDamage())) << app.storeDamage()->what();
    EXPECT_TRUE(opened.container->isDamaged());

    // Damage met before the program listens (by a worker that started first) is handed on too.
    TessalyApp later(opened.container);
    EXPECT_TRUE(test::waitFor([&] { return later.storeDamage().has_value(); }, 10000));
    ASSERT_TRUE(later.storeDamage());
    EXPECT_EQ(std::string(later.storeDamage()->what()), std::string(app.storeDamage()->what()));
}

// tessaly-export says plainly that the store is damaged and fails with its own exit code.
TEST(StoreRecovery, TheExportToolSaysTheStoreIsDamaged)
{
    test::TempStoreDir dir;
    const auto file = dir.file();
    ASSERT_TRUE(test::writeStoreWithDamagedPages(file));
    const std::vector<QStringList> runs = {
        {"--store", QString::fromStdString(file.string()), "--ages", "00_04"},
        {"--store", QString::fromStdString(file.string()), "--ages", "00_04", "--area", "E100001"},
    };
    for (const QStringList &arguments : runs) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const test::ToolRun run = test::runExport(arguments);
        EXPECT_EQ(run.exitCode, 3) << run.err;
        EXPECT_NE(run.err.find("is damaged"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("move it aside"), std::string::npos) << run.err;
    }
}

} // namespace
