// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/commandline.h"
#include "app/singleinstance.h"
#include "app/storeopening.h"
#include "app/tessalyapp.h"

#include <QGuiApplication>
#include <QIcon>
#include <QSocketNotifier>

#include <csignal>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void onTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] auto written = ::write(signalPipe[1], &byte, 1);
}

// SIGTERM and SIGINT end the event loop so the program closes as if the user had quit.
void quitOnTerminationSignals(QCoreApplication &app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app] {
        char byte;
        [[maybe_unused]] auto readBytes = ::read(signalPipe[0], &byte, 1);
        app.quit();
        // quit() does nothing outside the main loop (the store recovery window runs its own).
        QCoreApplication::exit(0);
    });
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

} // namespace

int main(int argc, char *argv[])
{
    tessaly::TessalyApp::setApplicationIdentity();
    if (const auto exitCode = tessaly::answerInformationalOptions(argc, argv, std::cout))
        return *exitCode;
    QGuiApplication app(argc, argv);
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tessaly.Tessaly"));
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/tessaly/org.tessaly.Tessaly.svg")));
    quitOnTerminationSignals(app);
    tessaly::TessalyApp::setUpLook();

    // One instance per store: a second start raises the first one's window, and never touches the
    // store.
    const std::filesystem::path storeFile = tessaly::store::Container::defaultLocation();
    tessaly::SingleInstance instance(storeFile);
    switch (instance.claim()) {
    case tessaly::SingleInstance::Claim::Claimed:
        break;
    case tessaly::SingleInstance::Claim::OtherRaised:
        std::cerr << "Tessaly is already running; its window was raised" << std::endl;
        return EXIT_SUCCESS;
    case tessaly::SingleInstance::Claim::OtherUnreached:
        std::cerr << "Tessaly is already running" << std::endl;
        return EXIT_FAILURE;
    }

    for (;;) {
        std::optional<tessaly::store::StoreError> damage;
        {
            auto store = tessaly::openApplicationStore();
            if (!store)
                return EXIT_FAILURE;
            tessaly::TessalyApp tessaly(std::move(store));
            QObject::connect(&instance, &tessaly::SingleInstance::raiseRequested, &tessaly,
                             &tessaly::TessalyApp::raiseWindow);
            tessaly.setKeepsWindowPlacement(true);
            if (!tessaly.load())
                return EXIT_FAILURE;
            const int code = app.exec();
            if (!tessaly.storeDamage())
                return code;
            damage = tessaly.storeDamage();
        }
        // The store was found damaged while the window was open. Everything that used it has
        // ended: offer to move it aside, then start again on a fresh store.
        if (!tessaly::recoverDamagedStore(storeFile, *damage))
            return EXIT_FAILURE;
    }
}
