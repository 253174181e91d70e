// A store file that is not a database is moved aside, never deleted, and a fresh store takes its
// place; a store that cannot be written opens for viewing.

#include "app/storerecovery.h"
#include "app/storeopening.h"
#include "support/testsupport.h"

#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

#include <gtest/gtest.h>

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

TEST(StoreRecovery, AStoreThatCannotBeWrittenOpensForViewing)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only files";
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
    std::filesystem::permissions(file, std::filesystem::perms::owner_read);
    const OpenedStore opened = openStore(file);
    ASSERT_TRUE(opened.container);
    EXPECT_TRUE(opened.container->isReadOnly());
    EXPECT_FALSE(opened.damaged);
    EXPECT_EQ(opened.container->toolContext().fetch<store::AreaCodeName>().size(), 1u);
}

} // namespace
