#include "dataupdater.h"

#include "casesparser.h"
#include "http.h"
#include "linereader.h"
#include "population.h"
#include "store/mainthread.h"

#include <QCoreApplication>
#include <QSettings>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <iostream>
#include <stdexcept>

namespace tessaly::importer {

// --- LineBatch ------------------------------------------------------------------------------

void LineBatch::append(std::string_view line)
{
    m_text.append(line);
    m_ends.push_back(m_text.size());
}

void LineBatch::clear()
{
    m_text.clear();
    m_ends.clear();
}

std::string_view LineBatch::operator[](std::size_t i) const
{
    const std::size_t begin = i == 0 ? 0 : m_ends[i - 1];
    return std::string_view(m_text).substr(begin, m_ends[i] - begin);
}

// --- state owned by the main thread ----------------------------------------------------------

struct DataUpdater::MainThreadState {
    ProgressPublisher publisher;
    std::set<std::string> areaCodes;
    bool updating = false;
    std::atomic<bool> workerFinished{true};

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
// cache that holds the parts they touch spares reading and writing them again at every commit.
constexpr std::size_t pageCacheKiB = 24 * 1024;
// Those parts are copied from the log into the database once per few batches, not after each.
constexpr std::size_t pageAutoCheckpoint = 16384;

std::string trimTrailingSlashes(std::string text)
{
    while (!text.empty() && text.back() == '/')
        text.pop_back();
    return text;
}

} // namespace

// --- DataUpdater ----------------------------------------------------------------------------

DataUpdater &DataUpdater::shared()
{
    // Kept until the process ends, so an update still running at exit is never waited for.
    static DataUpdater *instance = new DataUpdater(store::PersistenceController::shared());
    return *instance;
}

DataUpdater::DataUpdater(store::PersistenceController controller, Options options)
    : m_controller(std::move(controller)), m_options(std::move(options))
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
    if (m_worker.joinable()) {
        // The worker may be waiting for the main thread (the store's reset), so keep it running.
        while (isMainThread() && !m_main->workerFinished.load())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        m_worker.join();
    }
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

std::unique_ptr<QSettings> DataUpdater::settings() const
{
    if (m_options.settingsFile.isEmpty())
        return std::make_unique<QSettings>();
    return std::make_unique<QSettings>(m_options.settingsFile, QSettings::IniFormat);
}

std::string DataUpdater::caseDataEndpoint() const
{
    return settings()->value(caseDataEndpointKey, QString::fromLatin1(defaultEndpoint)).toString().toStdString();
}

void DataUpdater::setCaseDataEndpoint(const std::string &endpoint)
{
    auto s = settings();
    s->setValue(caseDataEndpointKey, QString::fromStdString(endpoint));
    s->sync();
}

std::optional<std::string> DataUpdater::newestCasesDate() const
{
    auto s = settings();
    if (!s->contains(newestCasesDateKey))
        return std::nullopt;
    return s->value(newestCasesDateKey).toString().toStdString();
}

void DataUpdater::setNewestCasesDate(const std::optional<std::string> &date)
{
    auto s = settings();
    if (date)
        s->setValue(newestCasesDateKey, QString::fromStdString(*date));
    else
        s->remove(newestCasesDateKey);
    s->sync();
}

std::string DataUpdater::makeRequestURL(const std::string &endpoint, const std::optional<std::string> &newestDate,
                                        std::int8_t page)
{
    std::string filters = "areaType=ltla";
    if (newestDate)
        filters += ";date>" + *newestDate;
    std::string url = trimTrailingSlashes(endpoint) + "/v1/data";
    url += "?" + percentEncode("format") + "=" + percentEncode("csv");
    url += "&" + percentEncode("structure") + "=" + percentEncode(structure);
    url += "&" + percentEncode("filters") + "=" + percentEncode(filters);
    url += "&" + percentEncode("page") + "=" + percentEncode(std::to_string(int(page)));
    return url;
}

std::string DataUpdater::makeRequestURL(const std::optional<std::string> &newestDate, std::int8_t page) const
{
    return makeRequestURL(caseDataEndpoint(), newestDate, page);
}

// --- population -----------------------------------------------------------------------------

void DataUpdater::importPopulation()
{
    auto context = m_controller.container()->newBackgroundContext();
    context->setMergePolicy(store::MergePolicy::InsertedValuesWin);
    const std::string path = m_options.populationFile.empty() ? populationFileURL() : m_options.populationFile;
    context->perform([&] {
        bool headerExpected = true;
        readFileLines(path, [&](std::string_view line) {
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

void DataUpdater::update()
{
    const auto main = m_main;
    postToMainThread([main] { main->clearAreaCodes(); });
    postToMainThread([main] { main->publisher.setProgress(Progress{0, progressDenominator}); });
    m_codesScheduled.clear();

    // On every way out the progress becomes absent.
    struct ClearProgress {
        std::shared_ptr<MainThreadState> main;
        ~ClearProgress()
        {
            postToMainThread([main = main] { main->publisher.setProgress(std::nullopt); });
        }
    } clearProgress{main};

    const std::string endpoint = caseDataEndpoint();
    const std::optional<std::string> storedDate = newestCasesDate();
    // Refuse an insecure endpoint before anything is sent or logged.
    checkEndpointAllowed(makeRequestURL(endpoint, storedDate, 1));

    std::optional<std::string> newestDate = storedDate;
    std::int8_t page = 1;
    for (;;) {
        const std::string url = makeRequestURL(endpoint, storedDate, page);
        logLine("Requesting page " + std::to_string(int(page)) + "- " + url);
        auto context = m_controller.container()->newBackgroundContext();
        context->setMergePolicy(store::MergePolicy::InsertedValuesWin);
        context->setCacheSize(pageCacheKiB);
        context->setAutoCheckpoint(pageAutoCheckpoint);
        const PageResult result = importPage(url, *context);
        context->perform([&] { context->save(); });
        if (page == 1)
            newestDate = result.newestDate;
        ++page;
        if (page > maxPages || !result.hadDataLines)
            break;
    }
    if (newestDate)
        setNewestCasesDate(newestDate);
}

DataUpdater::PageResult DataUpdater::importPage(const std::string &url, store::Context &context)
{
    PageState state;
    LineBatch pending;
    std::size_t count = 0;
    bool headerExpected = true;
    if (!m_http)
        m_http = std::make_unique<HttpClient>();
    m_http->getLines(url, [&](std::string_view line) {
        if (headerExpected) {
            if (line != casesHeader)
                throw DataUpdateError::unexpectedColumnHeaders();
            headerExpected = false;
            return;
        }
        pending.append(line);
        ++count;
        if (count % batchSize == 0) {
            insertBatch(pending, context, state);
            logLine(std::to_string(count));
            pending.clear();
        }
    });
    insertBatch(pending, context, state);
    logLine("Cases insert complete: " + std::to_string(count) + " case numbers");

    if (!state.areaNames.empty()) {
        context.perform([&] {
            auto next = state.areaNames.cbegin();
            const auto result = context.batchInsert<store::AreaCodeName>([&](store::AreaCodeName &record) {
                if (next == state.areaNames.cend())
                    return false;
                record.areaCode = next->first;
                record.areaName = next->second;
                ++next;
                return true;
            });
            logLine("Batch insert result: " + result.description());
            context.save();
        });
    }
    m_controller.reset();
    logLine("Data import complete. Count: " + std::to_string(count));
    return {count > 0, state.newestDate};
}

void DataUpdater::insertBatch(const LineBatch &lines, store::Context &context, PageState &page)
{
    std::vector<CasesStruct> values;
    values.reserve(lines.size() * 24);
    for (std::size_t i = 0; i < lines.size(); ++i)
        parseCasesLine(lines[i], values);
    if (!page.newestDate && !values.empty())
        page.newestDate = values.front().date;

    const auto main = m_main;
    context.perform([&] {
        // Names and area codes in list order. The values of one row share their area, so the map
        // and the set are looked up once per run of them, and only codes new to this update travel
        // to the main thread (a code already there would not change its set).
        const CasesStruct *previous = nullptr;
        for (const CasesStruct &value : values) {
            if (!previous || previous->areaCode != value.areaCode || previous->areaName != value.areaName)
                page.areaNames[value.areaCode] = value.areaName;
            if ((!previous || previous->areaCode != value.areaCode) && m_codesScheduled.insert(value.areaCode).second)
                postToMainThread([main, code = value.areaCode]() mutable { main->insertAreaCode(std::move(code)); });
            previous = &value;
        }

        // The records go to the store in key order (area, date, age band): a page lists one date of
        // every area after the other, and key order lets each part of the table be written once.
        std::vector<std::uint32_t> order(values.size());
        for (std::uint32_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
            const int byArea = values[a].areaCode.compare(values[b].areaCode);
            return byArea != 0 ? byArea < 0 : values[a].date < values[b].date;
        });
        std::size_t next = 0;
        const auto result = context.batchInsert<store::AreaAgeDateCases>([&](store::AreaAgeDateCases &record) {
            if (next == order.size())
                return false;
            CasesStruct &value = values[order[next++]];
            record.age = std::move(value.ages);
            record.areaCode = value.areaCode;
            record.date = value.date;
            record.cases = value.cases;
            return true;
        });
        logLine("Batch insert result: " + result.description());
        context.save();
    });
}

// --- running on a worker --------------------------------------------------------------------

bool DataUpdater::isUpdating() const
{
    return m_main->updating;
}

void DataUpdater::startUpdate(std::function<void(std::exception_ptr)> done)
{
    if (m_main->updating) {
        if (done)
            done(std::make_exception_ptr(std::logic_error("An update is already running")));
        return;
    }
    if (m_worker.joinable())
        m_worker.join();
    m_main->updating = true;
    m_main->workerFinished = false;
    m_worker = std::thread([this, main = m_main, done = std::move(done)] {
        std::exception_ptr error;
        try {
            update();
        } catch (...) {
            error = std::current_exception();
        }
        postToMainThread([main, done, error] {
            main->updating = false;
            if (done)
                done(error);
        });
        main->workerFinished = true;
    });
}

} // namespace tessaly::importer
