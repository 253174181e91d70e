#include "app/commandline.h"
#include "app/storeopening.h"
#include "app/tessalyapp.h"

#include <QGuiApplication>
#include <QIcon>
#include <QSocketNotifier>

#include <csignal>
#include <iostream>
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

    auto store = tessaly::openApplicationStore();
    if (!store)
        return EXIT_FAILURE;
    tessaly::TessalyApp tessaly(std::move(store));
    tessaly.setKeepsWindowPlacement(true);
    if (!tessaly.load())
        return EXIT_FAILURE;
    return app.exec();
}
