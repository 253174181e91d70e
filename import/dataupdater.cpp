// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "dataupdater.h"

#include "http.h"
#include "linereader.h"
#include "population.h"
#include "store/mainthread.h"

#include <QCoreApplication>
#include <QDate>

#include <iostream>
#include <stdexcept>

namespace tessaly::importer {

// --- state owned by the main thread ----------------------------------------------------------

struct DataUpdater::MainThreadState {
    ProgressPublisher publisher;
    std::set<std::string> areaCodes;
    bool updating = false;

    // Every change of the set that changes its size moves a present progress along.
    void areaCodesChanged(std::size_t oldSize)
    {
        if (areaCodes.size() != oldSize && publisher.progress())
            publisher.setNumerator(double(areaCodes.size()));
    }
    void clearAreaCodes()
    {
        const std::size_t oldSize = areaCodes.size();
        areaCodes.clear();
        areaCodesChanged(oldSize);
    }
    void insertAreaCode(std::string code)
    {
        const std::size_t oldSize = areaCodes.size();
        areaCodes.insert(std::move(code));
        areaCodesChanged(oldSize);
    }
};

namespace {

// The main-thread state is deleted on the main thread, where its QObject lives.
void deleteOnMainThread(void *state, void (*destroy)(void *))
{
    if (isMainThread())
        destroy(state);
    else
        postToMainThread([state, destroy] { destroy(state); });
}

// A page's batches land all over the case table (one date of every area after the other); a
// cache that holds the parts they touch spares reading them again at every batch and page.
constexpr std::size_t pageCacheKiB = 24 * 1024;
// Those parts are copied from the log into the database once per few batches, not after each.
constexpr std::size_t pageAutoCheckpoint = 16384;

} // namespace

// --- DataUpdater ----------------------------------------------------------------------------

DataUpdater::DataUpdater(store::PersistenceController controller, Options options)
    : m_controller(std::move(controller)), m_options(std::move(options)), m_settings(m_options.settingsFile)
{
    auto *state = new MainThreadState;
    if (auto *app = QCoreApplication::instance(); app && state->publisher.thread() != app->thread())
        state->publisher.moveToThread(app->thread());
    m_main = std::shared_ptr<MainThreadState>(state, [](MainThreadState *s) {
        deleteOnMainThread(s, [](void *p) { delete static_cast<MainThreadState *>(p); });
    });
}

DataUpdater::~DataUpdater()
{
    stop();
}

void DataUpdater::stop()
{
    m_stop.request_stop();
    m_job.join();
    m_populationJob.join();
}

ProgressPublisher &DataUpdater::progressPublisher()
{
    return m_main->publisher;
}

const std::set<std::string> &DataUpdater::areaCodesInCurrentUpdate() const
{
    return m_main->areaCodes;
}

void DataUpdater::logLine(const std::string &line)
{
    std::ostream &out = m_options.log ? *m_options.log : std::cout;
    out << line << '\n' << std::flush;
}

// --- import state ---------------------------------------------------------------------------

namespace {

// A newest date to filter by: a real date, not after tomorrow. Anything else (an edited setting, a
// row of an earlier version that checked no dates) would hide every later row, so it counts as none.
bool isUsableNewestDate(const std::string &date, const QDate &today)
{
    const QDate parsed = QDate::fromString(QString::fromStdString(date), QStringLiteral("yyyy-MM-dd"));
    return parsed.isValid() && parsed <= today.addDays(1);
}

std::optional<Continuation> validContinuation(const store::ImportState &state, const QDate &today)
{
    const auto &c = state.continuation;
    if (!c || c->nextPage < 2 || !isUsableNewestDate(c->newestDate, today) ||
        c->after != state.newestCasesDate.value_or(""))
        return std::nullopt;
    return c;
}

} // namespace

store::ImportState DataUpdater::importState() const
{
    const auto &container = m_controller.container();
    store::ImportState state = container->importState();
    if (state.keptInSettings) {
        // Taken over only when the store holds rows up to the settings' date: settings that
        // outlived their store (deleted, moved aside, replaced by an older copy) describe data that
        // is not here.
        const store::ImportState kept = m_settings.importState();
        const std::optional<std::string> newestStored = container->newestStoredCaseDate();
        state = {};
        state.keptInSettings = true;
        if (kept.newestCasesDate && newestStored && *kept.newestCasesDate <= *newestStored) {
            state.newestCasesDate = kept.newestCasesDate;
            state.continuation = kept.continuation;
        }
    }
    const QDate today = m_options.today ? m_options.today() : QDate::currentDate();
    if (state.newestCasesDate && !isUsableNewestDate(*state.newestCasesDate, today))
        state.newestCasesDate.reset();
    state.continuation = validContinuation(state, today);
    return state;
}

void DataUpdater::setImportState(const store::ImportState &state)
{
    m_controller.container()->setImportState(state);
    m_settings.setImportState(state);
}

void DataUpdater::setNewestCasesDate(const std::optional<std::string> &date)
{
    store::ImportState state = m_controller.container()->importState();
    state.newestCasesDate = date;
    setImportState(state);
}

std::optional<Continuation> DataUpdater::continuation() const
{
    return importState().continuation;
}

void DataUpdater::setContinuation(const std::optional<Continuation> &next)
{
    store::ImportState state = m_controller.container()->importState();
    state.continuation = next;
    setImportState(state);
}

std::string DataUpdater::makeRequestURL(const std::optional<std::string> &newestDate, int page) const
{
    return importer::makeRequestURL(caseDataEndpoint(), newestDate, page);
}

// --- population -----------------------------------------------------------------------------

void DataUpdater::importPopulation()
{
    auto context = m_controller.container()->newBackgroundContext();
    context->setConflictRule(store::ConflictRule::Upsert);
    const std::string path = m_options.populationFile.empty() ? populationFileURL() : m_options.populationFile;
    context->run([&] {
        bool headerExpected = true;
        readFileLines(path, [&](std::string_view line) {
            if (m_stop.stop_requested())
                throw TransportError("The population import was stopped");
            if (headerExpected) {
                if (line != populationHeader)
                    throw DataUpdateError::unexpectedColumnHeaders();
                headerExpected = false;
                return;
            }
            insertFromPopulationLine(line, *context);
        });
        context->save();
    });
}

// --- case data ------------------------------------------------------------------------------

UpdateOutcome DataUpdater::runUpdate()
{
    const auto main = m_main;
    postToMainThread([main] { main->clearAreaCodes(); });
    postToMainThread([main] { main->publisher.setProgress(Progress{0, progressDenominator}); });
    m_codesScheduled.clear();

    // This update's own stop, requested by cancel() or, through the link, by stop(). A cancel that
    // came after startUpdate() but before this point has already requested it.
    std::stop_source updateStop;
    {
        std::lock_guard lock(m_cancelMutex);
        if (!m_updateStop.stop_possible())
            m_updateStop = std::stop_source();
        updateStop = m_updateStop;
    }
    const std::stop_callback linkToStop(m_stop.get_token(), [updateStop]() mutable { updateStop.request_stop(); });
    m_updateToken = updateStop.get_token();

    UpdateOutcome outcome;
    try {
        importPages(outcome);
    } catch (...) {
        // Whatever the cancel interrupted (a transfer, a batch, the next page) ends it as cancelled.
        if (updateStop.stop_requested() && !m_stop.stop_requested())
            outcome.cancelled = true;
        else
            outcome.error = std::current_exception();
    }
    {
        std::lock_guard lock(m_cancelMutex);
        m_updateStop = std::stop_source(std::nostopstate);
    }
    // On every way out the progress becomes absent.
    postToMainThread([main] { main->publisher.setProgress(std::nullopt); });
    return outcome;
}

void DataUpdater::update()
{
    const UpdateOutcome outcome = runUpdate();
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    if (outcome.cancelled)
        throw UpdateCancelled();
}

void DataUpdater::cancel()
{
    std::lock_guard lock(m_cancelMutex);
    if (m_updateStop.stop_possible())
        m_updateStop.request_stop();
}

// Pages are newest first, and new days push rows to later pages, never to earlier ones; so going on
// at the next page with the same date filter skips nothing. Only a run that reaches the end of the
// data (a page without rows) may move "newestCasesDate" to the newest date of its first page.
void DataUpdater::importPages(UpdateOutcome &outcome)
{
    if (const auto &container = m_controller.container(); container->isReadOnly()) {
        const std::string reason = container->readOnlyReason();
        throw store::StoreError("The store is open read-only, so the update cannot write to it" +
                                    (reason.empty() ? std::string() : " (" + reason + ")"),
                                "{path: " + container->path().string() + "}");
    }
    // Refuse an endpoint that is not a plain https (or loopback http) address before anything is
    // sent or logged.
    const Endpoint endpoint = parseEndpoint(m_settings.caseDataEndpoint());
    store::ImportState state = importState();
    if (state.keptInSettings) {
        // From now on the store keeps its own state.
        state.keptInSettings = false;
        setImportState(state);
    }
    const std::optional<std::string> storedDate = state.newestCasesDate;
    const std::optional<Continuation> continuation = state.continuation;
    if (!m_http) {
        m_http = std::make_unique<HttpClient>();
        m_http->setLimits({m_options.silenceLimit, m_options.slowWindow});
    }
    m_http->setStopToken(m_updateToken);

    const auto main = m_main;
    std::optional<std::string> newestDate = continuation ? continuation->newestDate : storedDate;
    const int firstPage = continuation ? continuation->nextPage : 1;
    int page = firstPage;
    // One connection writes the whole update, so its page cache stays warm from page to page.
    auto context = m_controller.container()->newBackgroundContext();
    context->setConflictRule(store::ConflictRule::Upsert);
    context->setCacheSize(pageCacheKiB);
    context->setAutoCheckpoint(pageAutoCheckpoint);
    context->setTemporaryFilesInMemory();
    for (;;) {
        if (updateStopped())
            throw TransportError("The update was stopped", TransportError::Cause::Stopped);
        const std::string url = importer::makeRequestURL(endpoint, storedDate, page);
        logLine("Requesting page " + std::to_string(page) + "- " + url);
        outcome.failedPage = page;
        const PageContext pageContext{
            *context,
            [this](const std::string &line) {
                // Between batches: a stopped or cancelled update writes nothing more.
                if (updateStopped())
                    throw TransportError("The update was stopped", TransportError::Cause::Stopped);
                logLine(line);
            },
            [this, main](const std::string &code) {
                // Only codes new to this update travel to the main thread; one already there would
                // not change its set.
                if (m_codesScheduled.insert(code).second)
                    postToMainThread([main, code]() mutable { main->insertAreaCode(std::move(code)); });
            },
            [this] { m_controller.reset(); },
            m_options.today,
        };
        const PageResult result = importPage(*m_http, url, pageContext);
        ++outcome.pagesImported;
        if (page == 1)
            newestDate = result.newestDate;
        if (!result.hadDataLines)
            break;
        if (page - firstPage + 1 >= maxPages) {
            outcome.moreDataWaiting = true;
            break;
        }
        ++page;
    }
    outcome.failedPage = 0;

    if (outcome.moreDataWaiting) {
        state.continuation =
            Continuation{page + 1, newestDate.value_or(std::string()), storedDate.value_or(std::string())};
    } else {
        if (newestDate)
            state.newestCasesDate = newestDate;
        state.continuation.reset();
    }
    setImportState(state);
    m_controller.container()->checkpoint();
}

// --- running on the job thread --------------------------------------------------------------

bool DataUpdater::isUpdating() const
{
    return m_main->updating;
}

void DataUpdater::startUpdate(std::function<void(const UpdateOutcome &)> done)
{
    if (m_main->updating) {
        if (done)
            done(UpdateOutcome{std::make_exception_ptr(std::logic_error("An update is already running"))});
        return;
    }
    m_main->updating = true;
    {
        // From here on cancel() reaches this update, even before its thread has started.
        std::lock_guard lock(m_cancelMutex);
        m_updateStop = std::stop_source();
    }
    m_job.start([this, main = m_main, done = std::move(done)] {
        UpdateOutcome outcome = runUpdate();
        postToMainThread([main, done, outcome] {
            main->updating = false;
            if (done)
                done(outcome);
        });
    });
}

void DataUpdater::startPopulationImport(std::function<void(std::exception_ptr)> done)
{
    m_populationJob.start([this, done = std::move(done)] {
        std::exception_ptr error;
        try {
            importPopulation();
        } catch (...) {
            error = std::current_exception();
        }
        postToMainThread([done, error] {
            if (done)
                done(error);
        });
    });
}

void DataUpdater::startUpdate(std::function<void(std::exception_ptr)> done)
{
    startUpdate([done = std::move(done)](const UpdateOutcome &outcome) {
        if (done)
            done(outcome.cancelled ? std::make_exception_ptr(UpdateCancelled()) : outcome.error);
    });
}

} // namespace tessaly::importer
