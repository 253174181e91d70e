// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Keeping the window's size and position between launches: fitting a stored geometry onto the
// screens there are now, the stored values, and following a real window.

#include "app/windowplacement.h"

#include <QGuiApplication>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

using tessaly::WindowPlacement;

class WindowPlacementTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("TessalyTest"));
        QCoreApplication::setApplicationName(QStringLiteral("WindowPlacement"));
    }

    void init() { QSettings().clear(); }

    void fitToScreens_data()
    {
        QTest::addColumn<QRect>("stored");
        QTest::addColumn<QList<QRect>>("screens");
        QTest::addColumn<QRect>("expected");
        const QRect laptop(0, 0, 1920, 1080);
        // Beside it on the right, with a panel at its top.
        const QRect monitor(1920, 32, 2560, 1408);
        const QList<QRect> both{laptop, monitor};
        QTest::newRow("inside a screen") << QRect(100, 80, 1000, 800) << both << QRect(100, 80, 1000, 800);
        QTest::newRow("inside the second screen") << QRect(2500, 200, 1000, 800) << both << QRect(2500, 200, 1000, 800);
        QTest::newRow("hanging off the right edge")
            << QRect(1500, 100, 1000, 800) << QList<QRect>{laptop} << QRect(920, 100, 1000, 800);
        QTest::newRow("above the panel") << QRect(2000, 0, 1000, 800) << both << QRect(2000, 32, 1000, 800);
        QTest::newRow("left of and above everything") << QRect(-300, -50, 1000, 800) << both << QRect(0, 0, 1000, 800);
        QTest::newRow("across two screens goes to the larger share")
            << QRect(1700, 100, 1000, 800) << both << QRect(1920, 100, 1000, 800);
        QTest::newRow("on a screen that was removed")
            << QRect(2500, 200, 1000, 800) << QList<QRect>{laptop} << QRect(920, 200, 1000, 800);
        QTest::newRow("larger than the screen")
            << QRect(50, 50, 3000, 2000) << QList<QRect>{laptop} << QRect(0, 0, 1920, 1080);
        QTest::newRow("the primary screen is at a negative offset")
            << QRect(5000, 5000, 800, 600) << QList<QRect>{QRect(-1280, -200, 1280, 1024), laptop}
            << QRect(-800, 224, 800, 600);
        QTest::newRow("no screens known")
            << QRect(5000, 5000, 800, 600) << QList<QRect>{} << QRect(5000, 5000, 800, 600);
    }

    void fitToScreens()
    {
        QFETCH(QRect, stored);
        QFETCH(QList<QRect>, screens);
        QFETCH(QRect, expected);
        QCOMPARE(tessaly::fitToScreens(stored, screens), expected);
    }

    void storedValues()
    {
        QSettings settings;
        QVERIFY(!WindowPlacement::load(settings));
        WindowPlacement{QRect(10, 20, 700, 500), true}.save(settings);
        const auto loaded = WindowPlacement::load(settings);
        QVERIFY(loaded);
        QCOMPARE(loaded->geometry, QRect(10, 20, 700, 500));
        QVERIFY(loaded->maximized);

        // Whatever else a hand-edited file holds is not used.
        for (const QVariant &bad : {QVariant(QStringLiteral("big")), QVariant(QRect(10, 20, 0, 500)), QVariant(42)}) {
            settings.setValue(QLatin1String(WindowPlacement::geometryKey), bad);
            QVERIFY2(!WindowPlacement::load(settings), qPrintable(bad.toString()));
        }
    }

    void followsTheWindowAndSavesWhenTheApplicationQuits()
    {
        QWindow window;
        window.setGeometry(40, 30, 640, 480);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *keeper = new tessaly::WindowPlacementKeeper(&window);

        window.setGeometry(60, 50, 700, 500);
        QTRY_COMPARE(keeper->placement().geometry, QRect(60, 50, 700, 500));
        QVERIFY(!keeper->placement().maximized);

        // Maximised, it keeps the geometry to go back to.
        window.showMaximized();
        QTRY_VERIFY(keeper->placement().maximized);
        QCOMPARE(keeper->placement().geometry, QRect(60, 50, 700, 500));

        QMetaObject::invokeMethod(qApp, "aboutToQuit");
        const auto saved = WindowPlacement::load(QSettings());
        QVERIFY(saved);
        QCOMPARE(saved->geometry, QRect(60, 50, 700, 500));
        QVERIFY(saved->maximized);

        window.showNormal();
        QTRY_VERIFY(!keeper->placement().maximized);
    }

    void aWindowOpenedMaximisedKeepsItsStoredNormalGeometry()
    {
        QWindow window;
        window.showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(window.windowStates().testFlag(Qt::WindowMaximized));
        tessaly::WindowPlacementKeeper keeper(&window, WindowPlacement{QRect(100, 100, 700, 500), true});
        keeper.save();
        const auto saved = WindowPlacement::load(QSettings());
        QVERIFY(saved);
        QCOMPARE(saved->geometry, QRect(100, 100, 700, 500));
        QVERIFY(saved->maximized);
    }

    void aWindowOpenedMaximisedWithoutAStoredPlacementStoresNothing()
    {
        QWindow window;
        window.showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(window.windowStates().testFlag(Qt::WindowMaximized));
        tessaly::WindowPlacementKeeper keeper(&window);
        keeper.save();
        QVERIFY(!WindowPlacement::load(QSettings()));
    }
};

QTEST_MAIN(WindowPlacementTest)
#include "windowplacementtest.moc"
