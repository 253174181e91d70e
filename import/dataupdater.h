#pragma once

#include "import/errors.h"
#include "import/progresspublisher.h"
#include "store/persistencecontroller.h"

#include <QString>

#include <cstdint>
#include <exception>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class QSettings;

namespace tessaly::importer {

class HttpClient;

// Pending data lines of one batch, kept in one buffer.
class LineBatch {
public:
    void append(std::string_view line);
    void clear();
    std::size_t size() const { return m_ends.size(); }
    bool empty() const { return m_ends.empty(); }
    std::string_view operator[](std::size_t i) const;

private:
    std::string m_text;
    std::vector<std::size_t> m_ends;
};

// What tests and tools may change about a DataUpdater.
struct DataUpdaterOptions {
    // An INI file for the settings instead of the application's default QSettings.
    QString settingsFile;
    // The population file to read instead of populationFileURL().
    std::string populationFile;
    // Where log lines go; standard output when null.
    std::ostream *log = nullptr;
};

// Imports the population file and brings the stored case data up to date with the case-data web
// service, page by page, keeping the import progress on the main thread.
class DataUpdater {
public:
    static constexpr int maxPages = 29;
    static constexpr std::size_t batchSize = 1024;
    static constexpr double progressDenominator = 315;
    static constexpr const char *defaultEndpoint = "https://api.coronavirus.data.gov.uk";
    static constexpr const char *newestCasesDateKey = "newestCasesDate";
    static constexpr const char *caseDataEndpointKey = "caseDataEndpoint";
    static constexpr std::string_view casesHeader = "date,areaName,areaCode,cases";
    // The "structure" query value.
    static constexpr std::string_view structure =
        R"({"date":"date","areaName":"areaName","areaCode":"areaCode","cases":"newCasesBySpecimenDateAgeDemographics"})";

    using Options = DataUpdaterOptions;

    // What importPage() found: whether the page had data lines, and the date of its first record.
    struct PageResult {
        bool hadDataLines = false;
        std::optional<std::string> newestDate;
    };

    // What insertBatch() reads and updates while a page is imported.
    struct PageState {
        std::optional<std::string> newestDate;
        std::map<std::string, std::string> areaNames; // area code -> area name
    };

    // The process-wide importer over PersistenceController::shared() and the default settings,
    // made on first use. Its ProgressPublisher lives on the main thread.
    static DataUpdater &shared();

    explicit DataUpdater(store::PersistenceController controller, Options options = {});
    // Waits for an update started by startUpdate().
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

    // Downloads every page of case rows newer than "newestCasesDate" (at most 29) and stores them.
    // Blocking; call it off the main thread, and never twice at once. Throws DataUpdateError,
    // TransportError or store::StoreError.
    void update();

    // Runs update() on a worker thread owned by the importer and calls `done` on the main thread
    // with nullptr on success or the error. Call on the main thread.
    void startUpdate(std::function<void(std::exception_ptr)> done);
    // True from startUpdate() until just before its `done` runs. Main thread only.
    bool isUpdating() const;

    // The settings "caseDataEndpoint" (default defaultEndpoint) and "newestCasesDate".
    std::string caseDataEndpoint() const;
    void setCaseDataEndpoint(const std::string &endpoint);
    std::optional<std::string> newestCasesDate() const;
    void setNewestCasesDate(const std::optional<std::string> &date);

    // The URL of one page of rows newer than `newestDate` at the current endpoint.
    std::string makeRequestURL(const std::optional<std::string> &newestDate, std::int8_t page) const;
    static std::string makeRequestURL(const std::string &endpoint, const std::optional<std::string> &newestDate,
                                      std::int8_t page);

    // Downloads one page and stores its rows and area names through `context`, then resets the
    // store's view context.
    PageResult importPage(const std::string &url, store::Context &context);
    // Parses `lines` and batch-inserts their values through `context`, updating `page`.
    void insertBatch(const LineBatch &lines, store::Context &context, PageState &page);

private:
    struct MainThreadState;
    void logLine(const std::string &line);
    std::unique_ptr<QSettings> settings() const;

    store::PersistenceController m_controller;
    Options m_options;
    std::shared_ptr<MainThreadState> m_main;
    std::unique_ptr<HttpClient> m_http;
    // Area codes already scheduled for the main thread in this update (used by the update's thread).
    std::set<std::string> m_codesScheduled;
    std::thread m_worker;
    bool m_updating = false;
};

} // namespace tessaly::importer
