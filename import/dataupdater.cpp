// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "dataupdater.h"

#include "casefile.h"
#include "http.h"
#include "linereader.h"
#include "population.h"
#include "store/mainthread.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <deque>
#include <iostream>
#include <stdexcept>

namespace tessaly::importer {

// --- state owned by the main thread ----------------------------------------------------------

struct DataUpdater::MainThreadState {
    ProgressPublisher publisher;
    std::set<std::string> areaCodes;
    bool updating = false;
    // Population work waiting for the population thread, and whether that thread is busy.
    std::deque<std::function<void()>> populationQueue;
    bool populationRunning = false;
    // stop() has run: queued population work no longer starts.
    bool stopped = false;
    // Population work stopped an index build, to be made again once that work has ended.
    bool rebuildIndex = false;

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

// A page's batches touch every area's newest part of the case table (one date of every area after
// the other, newest first, as the key orders them); a cache that holds those parts spares reading
// them again at every batch and page. They take a few MiB; a larger cache only keeps cold pages and
// adds to the program's memory for the length of the import.
constexpr std::size_t pageCacheKiB = 8 * 1024;
// Those parts are copied from the log into the database once per few batches, not after each.
constexpr std::size_t pageAutoCheckpoint = 16384;

} // namespace

// --- DataUpdater ----------------------------------------------------------------------------

DataUpdater::DataUpdater(store::StoreHandle controller, Options options)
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
    if (isMainThread())
        m_main->stopped = true;
    m_stop.request_stop();
    stopIndexBuild();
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
    // The file given by the options, else a file loaded at run time (kept beside the store), else the
    // bundled one.
    const std::filesystem::path loaded = loadedPopulationPath();
    std::error_code error;
    const bool useLoaded = m_options.populationFile.empty() && std::filesystem::exists(loaded, error);
    const std::string path = !m_options.populationFile.empty() ? m_options.populationFile : populationFileURL();
    const auto readLines = [&](const LineSink &sink) {
        if (useLoaded) {
            TextFile file(loaded);
            file.readLines(sink);
        } else {
            readFileLines(path, sink);
        }
    };
    context->run([&] {
        bool headerExpected = true;
        readLines([&](std::string_view line) {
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

    std::stop_source updateStop = beginJobStop();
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
    endJobStop();
    // On every way out the progress becomes absent.
    postToMainThread([main] {
        main->publisher.setProgress(std::nullopt);
        main->publisher.setDownloadProgress({});
    });
    return outcome;
}

std::stop_source DataUpdater::beginJobStop()
{
    // This run's own stop, requested by cancel() or, through a link the caller makes, by stop(). A
    // cancel that came after the start but before this point has already requested it.
    std::lock_guard lock(m_cancelMutex);
    if (!m_updateStop.stop_possible())
        m_updateStop = std::stop_source();
    return m_updateStop;
}

void DataUpdater::endJobStop()
{
    std::lock_guard lock(m_cancelMutex);
    m_updateStop = std::stop_source(std::nostopstate);
}

void DataUpdater::update()
{
    const UpdateOutcome outcome = runUpdate();
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    if (outcome.cancelled)
        throw UpdateCancelled();
}

std::stop_token DataUpdater::beginIndexBuild()
{
    std::lock_guard lock(m_cancelMutex);
    // From here until buildIndexes() ends; set before the import's end is announced, so that
    // population work queued in answer to it stops the build.
    m_indexBuilding = true;
    m_indexStop = std::stop_source();
    if (m_stop.stop_requested())
        m_indexStop.request_stop();
    return m_indexStop.get_token();
}

void DataUpdater::stopIndexBuild()
{
    std::lock_guard lock(m_cancelMutex);
    if (m_indexStop.stop_possible())
        m_indexStop.request_stop();
}

void DataUpdater::buildIndexes(std::stop_token stop)
{
    // Built after the import rather than kept up to date by its inserts, which it would slow; the
    // reads that use it work without it meanwhile.
    try {
        const auto container = m_controller.container();
        if (!container->isReadOnly() && !container->hasCasesByBandIndex() && container->buildCasesByBandIndex(stop))
            container->checkpoint();
    } catch (const std::exception &error) {
        logLine(std::string("Building the index of case rows by band failed: ") + error.what());
    }
    m_indexBuilding = false;
}

void DataUpdater::resumeIndexBuild()
{
    const auto main = m_main;
    // An update or a file import builds it when it ends, if it reaches the end of the data.
    if (!main->rebuildIndex || main->stopped || main->updating)
        return;
    main->rebuildIndex = false;
    {
        // An update that ended meanwhile may have started a build of its own.
        std::lock_guard lock(m_cancelMutex);
        if (m_indexBuilding && m_indexStop.stop_possible() && !m_indexStop.stop_requested())
            return;
    }
    // Nothing else runs on the job thread now but the stopped build, which ends at once.
    m_job.join();
    const std::stop_token stop = beginIndexBuild();
    m_job.start([this, stop] { buildIndexes(stop); });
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
void DataUpdater::checkWritable(const char *what) const
{
    if (const auto &container = m_controller.container(); container->isReadOnly()) {
        const std::string reason = container->readOnlyReason();
        throw store::StoreError(std::string("The store is open read-only, so ") + what + " cannot write to it" +
                                    (reason.empty() ? std::string() : " (" + reason + ")"),
                                "{path: " + container->path().string() + "}");
    }
}

void DataUpdater::importPages(UpdateOutcome &outcome)
{
    checkWritable("the update");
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
    // What the screen is told of the download, sent on at every page and batch.
    DownloadProgress download;
    download.sinceDate = QString::fromStdString(storedDate.value_or(std::string()));
    const auto publishDownload = [main](DownloadProgress progress) {
        postToMainThread([main, progress = std::move(progress)] { main->publisher.setDownloadProgress(progress); });
    };
    for (;;) {
        if (updateStopped())
            throw TransportError("The update was stopped", TransportError::Cause::Stopped);
        download.page = page - firstPage + 1;
        publishDownload(download);
        const qint64 rowsBefore = download.rows;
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
            [&download, rowsBefore, publishDownload](const PageState &pageState) {
                download.rows = rowsBefore + qint64(pageState.linesInserted);
                const QString latest = QString::fromStdString(pageState.latestDate);
                const QString earliest = QString::fromStdString(pageState.earliestDate);
                if (!latest.isEmpty() && latest > download.newestDate)
                    download.newestDate = latest;
                if (!earliest.isEmpty() && (download.reachedDate.isEmpty() || earliest < download.reachedDate))
                    download.reachedDate = earliest;
                publishDownload(download);
            },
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
    // An import of saved files runs in the same place and is refused the same way.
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
    stopIndexBuild();
    m_job.start([this, main = m_main, done = std::move(done)] {
        UpdateOutcome outcome = runUpdate();
        // Only an update that reached the end of the data has written what the index covers.
        const bool complete = m_options.buildIndexesAfterImport && outcome.succeeded() && !outcome.moreDataWaiting;
        const std::stop_token indexStop = complete ? beginIndexBuild() : std::stop_token();
        postToMainThread([main, done, outcome] {
            main->updating = false;
            if (done)
                done(outcome);
        });
        if (complete)
            buildIndexes(indexStop);
    });
}

void DataUpdater::startPopulationImport(std::function<void(std::exception_ptr)> done)
{
    queuePopulationJob([this, done = std::move(done)] {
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

void DataUpdater::startPopulationLoad(std::filesystem::path file, std::function<void(std::exception_ptr)> done)
{
    queuePopulationJob([this, file = std::move(file), done = std::move(done)] {
        std::exception_ptr error;
        try {
            loadPopulationFile(file);
        } catch (...) {
            error = std::current_exception();
        }
        postToMainThread([done, error] {
            if (done)
                done(error);
        });
    });
}

void DataUpdater::startBundledPopulationRestore(std::function<void(std::exception_ptr)> done)
{
    queuePopulationJob([this, done = std::move(done)] {
        std::exception_ptr error;
        try {
            restoreBundledPopulation();
        } catch (...) {
            error = std::current_exception();
        }
        postToMainThread([done, error] {
            if (done)
                done(error);
        });
    });
}

void DataUpdater::queuePopulationJob(std::function<void()> work)
{
    // An index build holds the store's write turn for seconds: the population is stored first, and
    // the build starts again afterwards.
    if (m_indexBuilding) {
        stopIndexBuild();
        m_main->rebuildIndex = true;
    }
    m_main->populationQueue.push_back(std::move(work));
    if (!m_main->populationRunning)
        startNextPopulationJob();
}

void DataUpdater::startNextPopulationJob()
{
    const auto main = m_main;
    if (main->stopped || main->populationQueue.empty()) {
        main->populationRunning = false;
        resumeIndexBuild();
        return;
    }
    std::function<void()> work = std::move(main->populationQueue.front());
    main->populationQueue.pop_front();
    main->populationRunning = true;
    m_populationJob.start([this, main, work = std::move(work)] {
        work();
        // The main state outlives the updater; once stop() has run, nothing more starts.
        postToMainThread([this, main] {
            if (main->stopped)
                main->populationRunning = false;
            else
                startNextPopulationJob();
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

// --- saved case files -----------------------------------------------------------------------

namespace {

// Progress of a file import reaches the main thread at most this often (besides each file's start).
constexpr auto fileProgressInterval = std::chrono::milliseconds(100);

} // namespace

FileImportOutcome DataUpdater::runFileImport(const std::vector<std::filesystem::path> &files)
{
    const auto main = m_main;
    std::stop_source importStop = beginJobStop();
    const std::stop_callback linkToStop(m_stop.get_token(), [importStop]() mutable { importStop.request_stop(); });
    m_updateToken = importStop.get_token();

    FileImportOutcome outcome;
    try {
        importFiles(files, outcome);
    } catch (...) {
        if (importStop.stop_requested() && !m_stop.stop_requested())
            outcome.cancelled = true;
        else
            outcome.error = std::current_exception();
    }
    endJobStop();
    // Posted (or, on the main thread, applied at once) on every way out.
    const auto clearProgress = [main] {
        main->publisher.setFileProgress({});
        main->publisher.setProgress(std::nullopt);
    };
    if (isMainThread())
        clearProgress();
    else
        postToMainThread(clearProgress);
    return outcome;
}

void DataUpdater::importFiles(const std::vector<std::filesystem::path> &files, FileImportOutcome &outcome)
{
    const auto main = m_main;
    // On the main thread (a tool without an event loop) the publisher is changed directly, so that
    // nothing piles up in a queue that no loop empties.
    const bool onMainThread = isMainThread();
    const auto publish = [&](FileProgress file, std::optional<Progress> overall) {
        const auto apply = [main, file = std::move(file), overall] {
            main->publisher.setProgress(overall);
            main->publisher.setFileProgress(file);
        };
        if (onMainThread)
            apply();
        else
            postToMainThread(apply);
    };
    const auto stopped = [&] {
        if (updateStopped())
            throw TransportError("The import was stopped", TransportError::Cause::Stopped);
    };

    checkWritable("the import");
    // Every file is opened and checked before anything is stored, so that a file that cannot be
    // imported at all leaves the store as it was.
    std::vector<std::unique_ptr<TextFile>> opened;
    std::uint64_t totalBytes = 0;
    for (const auto &path : files) {
        stopped();
        opened.push_back(std::make_unique<TextFile>(path));
        opened.back()->check(casesHeader, "a case data file");
        totalBytes += opened.back()->size();
    }

    auto context = m_controller.container()->newBackgroundContext();
    context->setConflictRule(store::ConflictRule::Upsert);
    context->setCacheSize(pageCacheKiB);
    context->setAutoCheckpoint(pageAutoCheckpoint);
    context->setTemporaryFilesInMemory();
    const PageContext pageContext{
        *context,
        // Between batches: a stopped or cancelled import writes nothing more. The page log lines
        // describe downloads and are not written for files.
        [&](const std::string &) { stopped(); },
        [](const std::string &) {},
        [this] { m_controller.reset(); },
        m_options.today,
    };

    std::uint64_t bytesBefore = 0;
    const int fileCount = int(opened.size());
    for (int i = 0; i < fileCount; ++i) {
        TextFile &file = *opened[std::size_t(i)];
        FileProgress progress{QString::fromStdString(file.path().filename().string()), i, fileCount, 0,
                              qint64(file.size())};
        const auto overall = [&](std::uint64_t bytesRead) {
            // Kept within 0..1 of the whole, whatever the files' sizes.
            return Progress{double(bytesBefore + bytesRead), double(std::max<std::uint64_t>(totalBytes, 1))};
        };
        publish(progress, overall(0));
        auto lastPublished = std::chrono::steady_clock::now();
        const FileImportResult result = importCaseFile(
            file, pageContext,
            [&](std::uint64_t bytesRead) {
                stopped();
                const auto now = std::chrono::steady_clock::now();
                if (now - lastPublished < fileProgressInterval)
                    return;
                lastPublished = now;
                progress.bytesRead = qint64(bytesRead);
                publish(progress, overall(bytesRead));
            },
            stopped);
        bytesBefore += file.size();
        outcome.files.push_back(result);
    }
    m_controller.container()->checkpoint();
}

void DataUpdater::startFileImport(std::vector<std::filesystem::path> files,
                                  std::function<void(const FileImportOutcome &)> done)
{
    if (m_main->updating) {
        if (done) {
            FileImportOutcome outcome;
            outcome.error = std::make_exception_ptr(std::logic_error("An update is already running"));
            done(outcome);
        }
        return;
    }
    m_main->updating = true;
    {
        std::lock_guard lock(m_cancelMutex);
        m_updateStop = std::stop_source();
    }
    stopIndexBuild();
    m_job.start([this, main = m_main, files = std::move(files), done = std::move(done)] {
        FileImportOutcome outcome = runFileImport(files);
        const bool complete = m_options.buildIndexesAfterImport && outcome.succeeded();
        const std::stop_token indexStop = complete ? beginIndexBuild() : std::stop_token();
        postToMainThread([main, done, outcome] {
            main->updating = false;
            if (done)
                done(outcome);
        });
        if (complete)
            buildIndexes(indexStop);
    });
}

// --- population at run time -----------------------------------------------------------------

std::filesystem::path DataUpdater::loadedPopulationPath() const
{
    const auto &store = m_controller.container()->path();
    return store.parent_path() / (store.stem().string() + "-population.csv");
}

std::filesystem::path DataUpdater::loadedPopulationInfoPath() const
{
    const auto &store = m_controller.container()->path();
    return store.parent_path() / (store.stem().string() + "-population.json");
}

PopulationSource DataUpdater::populationInUse() const
{
    PopulationSource source;
    std::error_code error;
    if (!std::filesystem::exists(loadedPopulationPath(), error))
        return source;
    source.bundled = false;
    QFile info(QString::fromStdString(loadedPopulationInfoPath().string()));
    if (info.open(QIODevice::ReadOnly)) {
        const QJsonObject object = QJsonDocument::fromJson(info.readAll()).object();
        source.fileName = object.value(QStringLiteral("fileName")).toString();
        source.loadedAt = QDateTime::fromString(object.value(QStringLiteral("loadedAt")).toString(), Qt::ISODate);
    }
    return source;
}

void DataUpdater::replacePopulation(const std::vector<store::AreaAgeDemographics> &records)
{
    auto context = m_controller.container()->newBackgroundContext();
    context->setConflictRule(store::ConflictRule::Upsert);
    context->beginTransaction();
    try {
        context->deleteAll(store::RecordType::AreaAgeDemographics);
        auto next = records.cbegin();
        context->batchInsert<store::AreaAgeDemographics>([&](store::AreaAgeDemographics &record) {
            if (next == records.cend())
                return false;
            record = *next++;
            return true;
        });
        context->commitTransaction();
    } catch (...) {
        try {
            context->rollbackTransaction();
        } catch (...) {
        }
        throw;
    }
}

namespace {

void removeQuietly(const std::filesystem::path &path)
{
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

[[noreturn]] void dataFolderFailed(const std::string &what, const std::filesystem::path &path,
                                   const std::error_code &error)
{
    throw ReadError("Cannot " + what + " " + path.string() + ": " + error.message());
}

} // namespace

void DataUpdater::loadPopulationFile(const std::filesystem::path &file)
{
    checkWritable("the population file");
    TextFile text(file);
    text.check(populationHeader, "a population file");
    const auto stopped = [this](std::uint64_t) {
        if (m_stop.stop_requested())
            throw TransportError("The population import was stopped", TransportError::Cause::Stopped);
    };
    const std::vector<store::AreaAgeDemographics> records =
        readPopulationRecords([&](const LineSink &sink) { text.readLines(sink, stopped); }, file);

    // The copy and its description are written under temporary names first and take their places
    // only once the table holds the file's rows, so that the next start never reads a copy that
    // the table does not match.
    const std::filesystem::path copy = loadedPopulationPath();
    const std::filesystem::path info = loadedPopulationInfoPath();
    std::filesystem::path copyNew = copy;
    copyNew += ".new";
    std::filesystem::path infoNew = info;
    infoNew += ".new";
    std::error_code error;
    std::filesystem::copy_file(file, copyNew, std::filesystem::copy_options::overwrite_existing, error);
    if (error) {
        removeQuietly(copyNew);
        dataFolderFailed("copy the population file into", copyNew, error);
    }
    {
        QJsonObject object;
        object.insert(QStringLiteral("fileName"), QString::fromStdString(file.filename().string()));
        object.insert(QStringLiteral("loadedAt"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
        QFile out(QString::fromStdString(infoNew.string()));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(QJsonDocument(object).toJson()) < 0 ||
            !out.flush()) {
            removeQuietly(copyNew);
            removeQuietly(infoNew);
            throw ReadError("Cannot write " + infoNew.string() + ": " + out.errorString().toStdString());
        }
    }
    try {
        replacePopulation(records);
    } catch (...) {
        removeQuietly(copyNew);
        removeQuietly(infoNew);
        throw;
    }
    std::filesystem::rename(copyNew, copy, error);
    if (error)
        dataFolderFailed("put the population file in place at", copy, error);
    std::filesystem::rename(infoNew, info, error);
    if (error)
        dataFolderFailed("put the population file's description in place at", info, error);
}

std::vector<store::AreaAgeDemographics> DataUpdater::readBundledPopulation()
{
    if (!m_options.populationFile.empty()) {
        TextFile text(m_options.populationFile);
        return readPopulationRecords([&](const LineSink &sink) { text.readLines(sink); }, m_options.populationFile);
    }
    const std::string &resource = populationFileURL();
    return readPopulationRecords([&](const LineSink &sink) { readFileLines(resource, sink); },
                                 std::filesystem::path(resource).filename());
}

void DataUpdater::restoreBundledPopulation()
{
    checkWritable("the population");
    replacePopulation(readBundledPopulation());
    std::error_code error;
    std::filesystem::remove(loadedPopulationPath(), error);
    if (error)
        dataFolderFailed("remove the loaded population file", loadedPopulationPath(), error);
    removeQuietly(loadedPopulationInfoPath());
}

} // namespace tessaly::importer
