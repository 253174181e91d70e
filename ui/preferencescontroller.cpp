// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/preferencescontroller.h"

#include "import/dataupdater.h"
#include "import/endpoint.h"
#include "import/errors.h"
#include "import/http.h"
#include "import/pagerequest.h"
#include "import/printable.h"
#include "ui/appservices.h"

#include <QKeySequence>
#include <QLocale>
#include <QPointer>
#include <QQmlEngine>
#include <QTimer>

#include <optional>
#include <stop_token>
#include <string>
#include <thread>

namespace tessaly::ui {

namespace {

// Backs an editable service address with checking, saving and a live test. Text passes through
// addressOf(), so an empty field stands for the default, and endpointProblem() decides whether
// save() and test() may act on it. test() builds the request on the main thread, hands copies to a
// worker that runs askService(), and starts a timer beside it; whichever ends first settles the
// test through finishTest(). m_testRun numbers the tests, so the answer of an abandoned one is
// ignored. Until the constructor or componentComplete() has set m_services, load(), save() and
// test() do nothing.
QString shown(std::string_view text, std::size_t maxChars = importer::endpointExcerptChars)
{
    return QString::fromStdString(importer::printableExcerpt(text, maxChars));
}

// The text that stands for the address: the field's, or the default for an empty field.
std::string addressOf(const QString &text)
{
    // Spaces around the address are dropped here, so a field holding only spaces counts as empty
    // too.
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::string(importer::DataUpdater::defaultEndpoint) : trimmed.toStdString();
}

// Why the service could not be reached, as the end of a sentence.
QString unreachableReason(importer::TransportError::Cause cause)
{
    using Cause = importer::TransportError::Cause;
    // There is no default label, so a compiler can warn when a new cause is added; the causes
    // without wording of their own share the general sentence after the switch.
    switch (cause) {
    case Cause::CertificateNotTrusted:
        return PreferencesController::tr("its certificate is not trusted");
    case Cause::SecureConnectionFailed:
        return PreferencesController::tr("no secure connection could be set up");
    case Cause::NameNotFound:
        return PreferencesController::tr("its host name was not found");
    case Cause::ConnectionRefused:
        return PreferencesController::tr("the connection was refused");
    case Cause::CouldNotConnect:
        return PreferencesController::tr("no connection could be made");
    case Cause::TimedOut:
        return PreferencesController::tr("it did not answer in time");
    case Cause::StoppedSending:
        return PreferencesController::tr("it stopped sending");
    case Cause::BrokeOff:
        return PreferencesController::tr("the connection broke off");
    case Cause::Other:
    case Cause::Stopped:
    case Cause::Endpoint:
    case Cause::Status:
        break;
    }
    return PreferencesController::tr("the transfer failed");
}

// What one page of the service held, as far as the test looks.
struct PageSummary {
    bool header = false;
    std::optional<std::string> firstLine; // the first line when it is not the header
    std::size_t rows = 0;
    std::string newestDate;
};

// Thrown by the line sink to stop reading an answer that is not case data.
struct NotCaseData {};

// Asks `url` for its lines and says what came back, in a sentence; `failed` is set unless rows came.
QString askService(const std::string &url, std::stop_token stop, std::chrono::milliseconds limit, bool &failed)
{
    // Set before anything can throw, so each early return below reports a failure without setting
    // it again.
    failed = true;
    PageSummary page;
    try {
        importer::HttpClient http;
        http.setStopToken(stop);
        importer::TransferLimits limits;
        // The test's own time limit ends it first; these only keep a thread from lingering.
        limits.silence = 2 * limit;
        limits.slowWindow = 2 * limit;
        http.setLimits(limits);
        bool first = true;
        http.getLines(url, [&](std::string_view line) {
            // The first line decides: unless it equals the expected header exactly, reading stops
            // there. An empty first line also counts as a wrong header, because the check for
            // blank lines comes later.
            if (first) {
                first = false;
                if (line != importer::casesHeader) {
                    // Copied into `page`, which lives outside the try block, so that the handler
                    // can still quote the line after the exception has left this callback.
                    page.firstLine = std::string(line);
                    throw NotCaseData{};
                }
                page.header = true;
                return;
            }
            if (line.empty())
                return;
            ++page.rows;
            // The date is the text before the first comma. Without a comma find() gives npos and
            // the whole line is taken.
            const std::string_view date = line.substr(0, line.find(','));
            // Dates are compared as text, so "newest" means last in text order; this matches time
            // order only for dates written with the year first and fixed widths, such as
            // 2024-03-09 after 2024-02-28.
            if (date > page.newestDate)
                page.newestDate = std::string(date);
        });
    } catch (const NotCaseData &) {
        // firstLine is set just before the only throw of NotCaseData, so it holds a value here.
        // NotCaseData does not derive from std::exception and needs this handler of its own.
        return PreferencesController::tr("The service answered, but not with case data: its first line is \"%1\".")
            .arg(shown(*page.firstLine));
    } catch (const importer::HttpStatusError &e) {
        return PreferencesController::tr("The service answered, but not with case data: it answered with status %1.")
            .arg(e.status());
    } catch (const importer::EndpointError &e) {
        return PreferencesController::tr("The address cannot be used: %1.").arg(shown(e.what(), 200));
    } catch (const importer::TransportError &e) {
        return PreferencesController::tr("The service could not be reached: %1.").arg(unreachableReason(e.cause()));
    } catch (const std::exception &e) {
        return PreferencesController::tr("The service could not be reached: %1.").arg(shown(e.what(), 200));
    }
    // getLines() came back without calling the sink even once, since a first line would either
    // have set `header` or thrown.
    if (!page.header)
        return PreferencesController::tr("The service answered, but not with case data: the answer was empty.");
    // The header matched, so the test counts as passed from here on, even when no rows follow it.
    failed = false;
    // QLocale groups the digits in the user's manner, for example 12345 as 12,345 in English.
    const QString rows = QLocale().toString(qulonglong(page.rows));
    if (page.rows == 0)
        return PreferencesController::tr("The service answered with no rows: it has no case data to offer.");
    if (page.rows == 1)
        return PreferencesController::tr("The service answered with 1 row, dated %1.").arg(shown(page.newestDate));
    return PreferencesController::tr("The service answered with %1 rows, newest date %2.")
        .arg(rows, shown(page.newestDate));
}

} // namespace

QString endpointProblem(const QString &text)
{
    const std::string address = addressOf(text);
    try {
        // The address is checked first by itself and then as the full request for page 1, the same
        // request test() sends. Each check reports by throwing, so reaching the return means that
        // neither objected.
        importer::parseEndpoint(address);
        importer::checkEndpointAllowed(importer::makeRequestURL(address, std::nullopt, 1));
        return {};
    } catch (const importer::EndpointError &e) {
        using Problem = importer::EndpointError::Problem;
        switch (e.problem()) {
        case Problem::NotAUrl:
            return PreferencesController::tr("This is not an address: write a scheme and a host, such as %1.")
                .arg(QString::fromLatin1(importer::DataUpdater::defaultEndpoint));
        case Problem::Insecure:
            return PreferencesController::tr(
                "Plain http is only allowed to this computer (localhost, 127.0.0.1 or ::1); use https.");
        case Problem::UnsupportedScheme:
            return PreferencesController::tr("The address must start with https:// (or http:// for this computer).");
        case Problem::NotOnlyAHost:
            return PreferencesController::tr(
                "Only a scheme, a host and optionally a port: no path, query or user name.");
        case Problem::ControlCharacters:
            return PreferencesController::tr("The address must not hold line breaks or other control characters.");
        case Problem::TooLong:
            return PreferencesController::tr("The address is longer than %1 characters.")
                .arg(importer::maxEndpointLength);
        }
        return PreferencesController::tr("This address cannot be used.");
    }
}

// A test on its thread; its own stop ends the transfer at once.
struct PreferencesController::TestRun {
    // Members are destroyed in reverse order: the timer goes first, then the jthread requests a
    // stop and joins. Resetting m_test therefore blocks the caller until the worker has returned.
    std::jthread thread;
    QTimer timeLimit;
};

PreferencesController::PreferencesController(QObject *parent) : QObject(parent) {}

PreferencesController::PreferencesController(AppServices &services, QObject *parent) : QObject(parent)
{
    m_services = &services;
    load();
}

PreferencesController::~PreferencesController()
{
    // The jthread asks its test to stop and joins it; the transfer ends within a fraction of a second.
    m_test.reset();
}

void PreferencesController::componentComplete()
{
    // An object built in C++ with its services has loaded already; one created by QML gets them
    // only here, once it is complete.
    if (m_services)
        return;
    m_services = &AppServices::ofQmlObject(this);
    load();
}

QVariantList PreferencesController::shortcuts()
{
    // PortableText gives the same spelling in every language, so a platform binding that equals
    // "Ctrl+," is recognised as a duplicate and left out.
    QVariantList keys{QStringLiteral("Ctrl+,")};
    for (const QKeySequence &key : QKeySequence::keyBindings(QKeySequence::Preferences)) {
        const QString text = key.toString(QKeySequence::PortableText);
        if (!text.isEmpty() && !keys.contains(text))
            keys.append(text);
    }
    return keys;
}

QString PreferencesController::defaultEndpoint() const
{
    return QString::fromLatin1(importer::DataUpdater::defaultEndpoint);
}

void PreferencesController::setEndpoint(const QString &text)
{
    if (text == m_endpoint)
        return;
    m_endpoint = text;
    // Worked out before endpointChanged is emitted, because the address, its problem and its
    // validity all share that signal. The ui:: is needed: inside the class, the member
    // endpointProblem() without arguments hides the free function.
    m_problem = ui::endpointProblem(text);
    // A test answered for the address before; it says nothing about this one.
    if (!m_testing)
        setTestState(false, {}, false);
    Q_EMIT endpointChanged();
}

void PreferencesController::setTestTimeLimit(int milliseconds)
{
    // Zero and negative limits are ignored and the old one stays; a timer of 0 ms would give up a
    // test as soon as the event loop ran.
    if (milliseconds == m_testTimeLimit || milliseconds <= 0)
        return;
    m_testTimeLimit = milliseconds;
    Q_EMIT testTimeLimitChanged();
}

void PreferencesController::load()
{
    if (!m_services)
        return;
    const QString saved = QString::fromStdString(m_services->updater().caseDataEndpoint());
    // The default address is shown as an empty field. save() turns the empty field back into the
    // default, so loading and saving without an edit keeps the same address.
    m_endpoint = saved == defaultEndpoint() ? QString() : saved;
    m_problem = ui::endpointProblem(m_endpoint);
    Q_EMIT endpointChanged();
    // A test still running answers for an address no longer shown.
    if (m_test)
        m_test->thread.request_stop();
    // A result of the old test may already be queued, where a stop request no longer reaches it.
    // With a new number, finishTest() drops it; if the old timer still fires, its call is dropped
    // in the same way.
    ++m_testRun;
    setTestState(false, {}, false);
    refreshPopulation();
}

bool PreferencesController::save()
{
    // The check made while typing is relied on here: m_problem always belongs to the current
    // m_endpoint, as load() and setEndpoint() set both together.
    if (!m_services || !endpointValid())
        return false;
    m_services->updater().setCaseDataEndpoint(addressOf(m_endpoint));
    return true;
}

void PreferencesController::test()
{
    if (!m_services || m_testing || !endpointValid())
        return;
    std::string url;
    try {
        // Built before the thread starts, so that the worker gets its own copy of the address and
        // never reads m_endpoint, which may be edited meanwhile.
        url = importer::makeRequestURL(addressOf(m_endpoint), std::nullopt, 1);
    } catch (const importer::EndpointError &) {
        return;
    }
    // A test given up for its time limit may still be ending; it ends at once once stopped.
    m_test.reset();
    const int run = ++m_testRun;
    setTestState(true, {}, false);
    m_test = std::make_unique<TestRun>();
    m_test->timeLimit.setSingleShot(true);
    m_test->timeLimit.setInterval(m_testTimeLimit);
    // Runs on the main thread and settles the test at once, without waiting for the worker. The
    // worker then sees the stop request and posts nothing.
    connect(&m_test->timeLimit, &QTimer::timeout, this, [this, run] {
        m_test->thread.request_stop();
        // Rounds up to whole seconds, so a short limit never reads as 0: 20000 ms gives 20, 1500
        // ms gives 2 and 200 ms gives 1.
        const int seconds = (m_testTimeLimit + 999) / 1000;
        finishTest(run,
                   seconds == 1
                       ? tr("The service could not be reached: it did not answer within 1 second.")
                       : tr("The service could not be reached: it did not answer within %1 seconds.").arg(seconds),
                   true);
    });
    m_test->timeLimit.start();
    const std::chrono::milliseconds limit(m_testTimeLimit);
    m_test->thread = std::jthread([this, run, url, limit](std::stop_token stop) {
        bool failed = true;
        const QString result = askService(url, stop, limit, failed);
        // After a stop the result only describes the interrupted transfer, and whoever asked for
        // the stop has already dealt with the test.
        if (stop.stop_requested())
            return;
        // Queued to this object: dropped if it is gone, and the destructor joins this thread first.
        QMetaObject::invokeMethod(
            this, [this, run, result, failed] { finishTest(run, result, failed); }, Qt::QueuedConnection);
    });
}

void PreferencesController::finishTest(int run, const QString &result, bool failed)
{
    // Accepts one ending for each test: the number rejects calls from earlier tests, and m_testing
    // rejects the second caller when the answer and the time limit arrive close together.
    if (run != m_testRun || !m_testing)
        return;
    // Keeps the time limit from firing for a test that has its answer; when the timer itself made
    // this call, stopping it changes nothing.
    if (m_test)
        m_test->timeLimit.stop();
    // The result is stored before testFinished is emitted, so a handler of that signal can read
    // testResult.
    setTestState(false, result, failed);
    Q_EMIT testFinished();
}

void PreferencesController::setTestState(bool testing, const QString &result, bool failed)
{
    // The three values share one signal, which is emitted once after all of them are set, and not
    // at all when none differs.
    if (testing == m_testing && result == m_testResult && failed == m_testFailed)
        return;
    m_testing = testing;
    m_testResult = result;
    m_testFailed = failed;
    Q_EMIT testChanged();
}

void PreferencesController::refreshPopulation()
{
    if (!m_services)
        return;
    const importer::PopulationSource source = m_services->updater().populationInUse();
    // Both values go into one arg() call, which fills the places in a single pass; with chained
    // calls, a file name containing "%2" would be taken for a place to fill.
    const QString text =
        source.bundled
            ? tr("The population bundled with the application.")
            : tr("%1, loaded on %2.")
                  .arg(source.fileName, QLocale().toString(source.loadedAt.toLocalTime(), QLocale::ShortFormat));
    if (text == m_population)
        return;
    m_population = text;
    Q_EMIT populationInUseChanged();
}

} // namespace tessaly::ui
