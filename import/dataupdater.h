// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "import/errors.h"
#include "import/fileimport.h"
#include "import/pageimport.h"
#include "import/pagerequest.h"
#include "import/progresspublisher.h"
#include "import/updatejob.h"
#include "import/updateoutcome.h"
#include "import/updatesettings.h"
#include "store/storehandle.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly::importer {

class HttpClient;

// What tests and tools may change about a DataUpdater.
struct DataUpdaterOptions {
    // An INI file for the settings instead of the application's default QSettings.
    QString settingsFile;
    // The population file to read instead of populationFileURL().
    std::string populationFile;
    // Where log lines go; standard output when null.
    std::ostream *log = nullptr;
    // A page that delivers no bytes for this long, or less than 1 KiB in any stretch of
    // `slowWindow`, ends the update as "stopped sending".
    std::chrono::milliseconds silenceLimit{30000};
    std::chrono::milliseconds slowWindow{60000};
    // Today's date, which bounds the dates of case rows (tomorrow at the latest); the system
    // clock's local date when null.
    std::function<QDate()> today = {};
    // After an update that reaches the end of the data, or a file import, build the store's
    // index of case rows by band if it lacks it (on the job thread, after the end is announced;
    // the next update, file import or stop() interrupts it). The application sets it.
    bool buildIndexesAfterImport = false;
};

// Which population the store holds: the bundled file's, or a file loaded at run time.
struct PopulationSource {
    bool bundled = true;
    // The loaded file's original base name, and when it was loaded; empty and invalid when bundled.
    QString fileName;
    QDateTime loadedAt;
};

// Imports the population file and brings the stored case data up to date with the case-data web
// service, page by page, keeping the import progress on the main thread. Each import runs on a
// thread of its own that the importer owns; it never waits for the main thread, and destroying
// the importer stops a running update (aborting its transfer) and joins both threads.
class DataUpdater {
public:
    // Most pages one update asks for, so that one update's download and time stay bounded. An
    // update that stops here with rows still coming leaves a continuation, and the next update goes
    // on from the next page.
    static constexpr int maxPages = 29;
    static constexpr double progressDenominator = 315;
    static constexpr const char *defaultEndpoint = UpdateSettings::defaultEndpoint;
    static constexpr const char *newestCasesDateKey = UpdateSettings::newestCasesDateKey;
    static constexpr const char *caseDataEndpointKey = UpdateSettings::caseDataEndpointKey;
    static constexpr std::string_view structure = casesStructure;

    using Options = DataUpdaterOptions;

    // Its ProgressPublisher lives on the main thread.
    explicit DataUpdater(store::StoreHandle controller, Options options = {});
    // Stops a running update or population import and waits for its thread; see stop().
    ~DataUpdater();
    DataUpdater(const DataUpdater &) = delete;
    DataUpdater &operator=(const DataUpdater &) = delete;

    // Main thread only.
    ProgressPublisher &progressPublisher();
    // The distinct area codes inserted by the current (or last) update. Main thread only.
    const std::set<std::string> &areaCodesInCurrentUpdate() const;

    // Reads the population file and stores one AreaAgeDemographics per area and age band, saving
    // once at the end. Blocking; call it off the main thread. Throws DataUpdateError, ReadError or
    // store::StoreError.
    void importPopulation();

    // Downloads the pages of case rows newer than "newestCasesDate" (at most maxPages, going on
    // from where an update stopped at that limit) and stores them. Only an update that reaches the
    // end of the data moves "newestCasesDate". Blocking; call it off the main thread, and never
    // twice at once. The failure, if any, is in the outcome: DataUpdateError, TransportError or
    // store::StoreError; a cancelled update says so in the outcome.
    UpdateOutcome runUpdate();
    // runUpdate(), throwing its failure (UpdateCancelled when it was cancelled).
    void update();

    // Runs runUpdate() on the importer's job thread and calls `done` on the main thread with how
    // it ended. Call on the main thread.
    void startUpdate(std::function<void(const UpdateOutcome &)> done);
    // The same, with only the failure (nullptr on success, UpdateCancelled when cancelled).
    void startUpdate(std::function<void(std::exception_ptr)> done);
    // Cancels the running update, if there is one, at once: its transfer is aborted and it ends as
    // cancelled, keeping the pages and batches it committed. Later updates run as usual. Any thread.
    void cancel();
    // True from startUpdate() until just before its `done` runs. Main thread only.
    bool isUpdating() const;

    // importPopulation() on the importer's population thread; `done` runs on the main thread with
    // the failure (nullptr on success). Call on the main thread.
    void startPopulationImport(std::function<void(std::exception_ptr)> done);

    // --- saved case files ---

    // Checks every file (readable, case CSV, a gzip stream complete and intact) before storing
    // anything, then imports them one after the other with the rules of a downloaded page (see
    // importCaseFile()), committing as it goes. The first bad line ends the import; what was
    // committed before it stays. Never moves "newestCasesDate" or the continuation. Blocking: call
    // it off the main thread, or on it where no event loop runs (a command-line tool), never while
    // an update runs. Failures are in the outcome: FileImportError or store::StoreError.
    FileImportOutcome runFileImport(const std::vector<std::filesystem::path> &files);
    // runFileImport() on the job thread of the updates: isUpdating() is true until just before
    // `done` runs on the main thread, no update or other file import starts meanwhile (they end at
    // once as already running), and cancel() ends it keeping what it committed. Main thread only.
    void startFileImport(std::vector<std::filesystem::path> files, std::function<void(const FileImportOutcome &)> done);

    // --- population at run time ---

    // Reads and checks the whole population file `file` (plain or gzip), then replaces the stored
    // population with its rows in one transaction and keeps a copy in the store's folder, which the
    // next start's importPopulation() reads instead of the bundled file. A file that is refused
    // changes nothing (FileImportError naming the file, and the line for a bad line). Blocking.
    void loadPopulationFile(const std::filesystem::path &file);
    // Replaces the stored population with the bundled file's rows and removes the loaded copy.
    void restoreBundledPopulation();
    // The same on the population thread, after any population work started before; `done` runs on
    // the main thread with the failure (nullptr on success). Main thread only.
    void startPopulationLoad(std::filesystem::path file, std::function<void(std::exception_ptr)> done);
    void startBundledPopulationRestore(std::function<void(std::exception_ptr)> done);
    // Which population the store holds. Any thread.
    PopulationSource populationInUse() const;
    // Where the loaded copy and its description are kept, beside the store.
    std::filesystem::path loadedPopulationPath() const;
    std::filesystem::path loadedPopulationInfoPath() const;

    // Tells running work to stop: a transfer in progress is aborted and the update ends with a
    // TransportError before its next page or batch. Then waits for both threads, which takes well
    // under a second. Further updates fail at once. Call on the main thread.
    void stop();

    UpdateSettings &settings() { return m_settings; }
    // The setting "caseDataEndpoint" (default defaultEndpoint).
    std::string caseDataEndpoint() const { return m_settings.caseDataEndpoint(); }
    void setCaseDataEndpoint(const std::string &endpoint) { m_settings.setCaseDataEndpoint(endpoint); }

    // How far the updates have brought the store: its own record, or, for a store of an earlier
    // version that kept it only in the settings, the settings' record when the store holds the
    // rows it describes (else nothing: the next update starts from the beginning). A newest date
    // that is not a date, or lies after tomorrow, counts as none.
    store::ImportState importState() const;
    // Writes `state` to the store and copies it into the settings for outside tools.
    void setImportState(const store::ImportState &state);
    // "newestCasesDate" of importState(); setting it keeps the continuation as it is.
    std::optional<std::string> newestCasesDate() const { return importState().newestCasesDate; }
    void setNewestCasesDate(const std::optional<std::string> &date);
    // The continuation of importState() when it belongs to its newest date.
    std::optional<Continuation> continuation() const;
    void setContinuation(const std::optional<Continuation> &next);

    // The URL of one page of rows newer than `newestDate` at the current endpoint.
    std::string makeRequestURL(const std::optional<std::string> &newestDate, int page) const;
    static std::string makeRequestURL(const std::string &endpoint, const std::optional<std::string> &newestDate,
                                      int page)
    {
        return importer::makeRequestURL(endpoint, newestDate, page);
    }

private:
    struct MainThreadState;
    void logLine(const std::string &line);
    // Sets up the stop of a run of the job thread (update or file import); see runUpdate().
    std::stop_source beginJobStop();
    void endJobStop();
    void importFiles(const std::vector<std::filesystem::path> &files, FileImportOutcome &outcome);
    void checkWritable(const char *what) const;
    void replacePopulation(const std::vector<store::AreaAgeDemographics> &records);
    std::vector<store::AreaAgeDemographics> readBundledPopulation();
    // Runs `work` on the population thread once the population work queued before it has ended.
    void queuePopulationJob(std::function<void()> work);
    void startNextPopulationJob();
    void importPages(UpdateOutcome &outcome);
    // After a complete import, on the job thread: the stop of the index build that follows it
    // (see buildIndexes()). Made before the import's end is announced, so that whatever the
    // announcement starts next can stop the build.
    std::stop_token beginIndexBuild();
    // Builds the store's index of case rows by area and band if it lacks it, unless `stop` ends
    // it first (the next complete import builds it then). Failures are logged, never thrown.
    void buildIndexes(std::stop_token stop);
    void stopIndexBuild();
    // On the main thread, once no population work is left: builds the index again on the job
    // thread if a population load stopped its build and nothing else runs there.
    void resumeIndexBuild();
    bool updateStopped() const { return m_updateToken.stop_requested(); }

    store::StoreHandle m_controller;
    Options m_options;
    UpdateSettings m_settings;
    std::shared_ptr<MainThreadState> m_main;
    std::unique_ptr<HttpClient> m_http;
    // Area codes already scheduled for the main thread in this update (used by the update's thread).
    std::set<std::string> m_codesScheduled;
    std::stop_source m_stop;
    // The running update's own stop: cancel() or stop() requests it. Guarded by m_cancelMutex.
    std::mutex m_cancelMutex;
    std::stop_source m_updateStop{std::nostopstate};
    // The stop of the index build after an import: the next update or file import, and stop(),
    // request it. Guarded by m_cancelMutex.
    std::stop_source m_indexStop{std::nostopstate};
    // True from beginIndexBuild() until buildIndexes() ends.
    std::atomic<bool> m_indexBuilding{false};
    // Its token, read by the update's thread only.
    std::stop_token m_updateToken;
    UpdateJob m_job;
    UpdateJob m_populationJob;
};

} // namespace tessaly::importer
