// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "app/tessalyapp.h"
#include "import/dataupdater.h"
#include "store/container.h"
#include "support/storesupport.h"
#include "support/testsupport.h"
#include "tools/sampleservice/sampleservice.h"
#include "ui/arealistcontroller.h"

#include <QObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QSize>
#include <QString>
#include <QTest>

#include <gtest/gtest.h>

#include <tuple>

namespace tessaly::test {

// Has `window` lay out and draw what changed, and waits until it has, as it would have before a
// user could click what it shows. An idle window draws nothing by itself.
inline bool drawFrame(QQuickWindow *window, int timeoutMs = 2000)
{
    bool drawn = false;
    const QMetaObject::Connection connection =
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [&drawn] { drawn = true; });
    window->update();
    const bool ok = waitFor([&drawn] { return drawn; }, timeoutMs);
    QObject::disconnect(connection);
    return ok;
}

// Clicks the middle of `target` where the window draws it once it has drawn what changed.
inline void clickItem(QQuickWindow *window, QQuickItem *target)
{
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(drawFrame(window)) << "the window drew no frame";
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
}

// The whole application offscreen, as the window suites run it: the sample case service on
// loopback, the settings pointing at it, a store in the default place that starts empty, and the
// window shown and active. There is one per test program, as the application keeps its settings
// and its store in the program's own places: a suite starts it in SetUpTestSuite and stops it in
// TearDownTestSuite.
class AppFixture {
public:
    struct Options {
        sampleservice::ServiceOptions service;
        // The case service address put in the settings; the sample service's own when empty.
        QString endpoint;
        // The window's size; the size the window opens with when empty.
        QSize windowSize;
    };

    // Starts the service and the application, and finds the list screen and its controller. The
    // population import and the first update start with the application and run on.
    static testing::AssertionResult start(const Options &options)
    {
        TessalyApp::setApplicationIdentity();
        TessalyApp::setUpLook();
        s_service = new sampleservice::SampleService(options.service);
        s_service->start();
        QSettings settings;
        settings.setValue(importer::DataUpdater::caseDataEndpointKey,
                          options.endpoint.isEmpty() ? QString::fromStdString(s_service->endpoint())
                                                     : options.endpoint);
        settings.sync();
        removeStoreFiles(store::Container::defaultLocation());

        s_populationImported = false;
        s_app = new TessalyApp(store::Container::open(store::Container::defaultLocation()));
        QObject::connect(s_app, &TessalyApp::startupTaskFinished, [] { s_populationImported = true; });
        if (!s_app->load())
            return testing::AssertionFailure() << "the application's QML did not load";
        s_window = s_app->window();
        if (options.windowSize.isValid())
            s_window->resize(options.windowSize);
        s_window->requestActivate();
        if (!QTest::qWaitForWindowActive(s_window))
            return testing::AssertionFailure() << "the window did not become active";
        s_list = s_window->findChild<QQuickItem *>(QStringLiteral("areaList"));
        if (!s_list)
            return testing::AssertionFailure() << "no item named areaList in the window";
        s_controller = s_list->property("controller").value<ui::AreaListController *>();
        if (!s_controller)
            return testing::AssertionFailure() << "the list screen has no controller";
        return testing::AssertionSuccess();
    }

    // Waits for the population import that starts with the application.
    static testing::AssertionResult waitForPopulation()
    {
        if (!waitFor([] { return s_populationImported; }, 120000))
            return testing::AssertionFailure() << "the population import did not finish";
        return testing::AssertionSuccess();
    }

    // Closes the application, then stops the service.
    static void stop()
    {
        delete s_app;
        delete s_service;
        s_app = nullptr;
        s_service = nullptr;
        s_window = nullptr;
        s_list = nullptr;
        s_controller = nullptr;
    }

    // The service, the application, its window, the list screen and its controller, for a
    // suite's own names: `std::tie(service, app, window, list, controller) = AppFixture::parts();`
    static auto parts() { return std::make_tuple(s_service, s_app, s_window, s_list, s_controller); }

private:
    static inline sampleservice::SampleService *s_service = nullptr;
    static inline TessalyApp *s_app = nullptr;
    static inline QQuickWindow *s_window = nullptr;
    static inline QQuickItem *s_list = nullptr;
    static inline ui::AreaListController *s_controller = nullptr;
    static inline bool s_populationImported = false;
};

} // namespace tessaly::test
