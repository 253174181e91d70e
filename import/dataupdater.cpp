#include "dataupdater.h"

#include "http.h"
#include "linereader.h"
#include "population.h"
#include "store/mainthread.h"

#include <QCoreApplication>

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

    UpdateOutcome outcome;
    try {
        importPages(outcome);
    } catch (...) {
        outcome.error = std::current_exception();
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
}

// Pages are newest first, and new days push rows to later pages, never to earlier ones; so going on
// at the next page with the same date filter skips nothing. Only a run that reaches the end of the
// data (a page without rows) may move "newestCasesDate" to the newest date of its first page.
void DataUpdater::importPages(UpdateOutcome &outcome)
{
    if (m_controller.container()->isReadOnly())
        throw store::StoreError("The store is open read-only, so the update cannot write to it",
                                "{path: " + m_controller.container()->path().string() + "}");
    const std::string endpoint = m_settings.caseDataEndpoint();
    const std::optional<std::string> storedDate = m_settings.newestCasesDate();
    const std::optional<Continuation> continuation = m_settings.continuation();
    // Refuse an insecure endpoint before anything is sent or logged.
    try {
        checkEndpointAllowed(makeRequestURL(endpoint, storedDate, 1));
    } catch (const EndpointError &e) {
        throw EndpointError(e.what(), endpoint);
    }
    if (!m_http) {
        m_http = std::make_unique<HttpClient>();
        m_http->setStopToken(m_stop.get_token());
    }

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
        if (m_stop.stop_requested())
            throw TransportError("The update was stopped");
        const std::string url = makeRequestURL(endpoint, storedDate, page);
        logLine("Requesting page " + std::to_string(page) + "- " + url);
        outcome.failedPage = page;
        const PageContext pageContext{
            *context,
            [this](const std::string &line) {
                // Between batches: a stopped update writes nothing more.
                if (m_stop.stop_requested())
                    throw TransportError("The update was stopped");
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

    if (outcome.moreDataWaiting)
        m_settings.setContinuation({page + 1, newestDate.value_or(std::string()), storedDate.value_or(std::string())});
    else
        m_settings.finishRun(newestDate);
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
            done(outcome.error);
    });
}

} // namespace tessaly::importer
