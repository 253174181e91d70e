// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Saved case files and population files imported from disk: the store they give, the files that
// are refused, bad lines, cancelling, and the command-line tool's code.

#include "import/dataupdater.h"
#include "import/errors.h"
#include "store/container.h"
#include "store/storenotifier.h"
#include "support/storesupport.h"
#include "support/testsupport.h"
#include "tools/import/importtool.h"
#include "tools/sampleservice/sampleservice.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>

using namespace tessaly;
using namespace tessaly::importer;
using sampleservice::SampleService;
using sampleservice::ServiceOptions;
using sampleservice::World;
using sampleservice::WorldOptions;

namespace {

using CaseKey = std::tuple<std::string, std::string, std::string>; // date, area code, age

// 6 areas over 16 days: 96 rows, 40 to a page, so three pages with rows.
ServiceOptions smallService()
{
    ServiceOptions options;
    options.world = {.seed = 7, .firstDate = "2021-07-20", .lastDate = "2021-08-04", .areaCount = 6};
    options.pageSize = 40;
    return options;
}

// 100 areas over 65 days: 6,500 rows, more than one transaction of a file and several batches.
WorldOptions largeWorld()
{
    return {.seed = 11, .firstDate = "2021-06-01", .lastDate = "2021-08-04", .areaCount = 100};
}

// The world's rows [first, last) as a case file: the header, then one line each.
std::string caseFile(const World &world, std::size_t first, std::size_t last, const char *lineEnd = "\n")
{
    std::string out = "date,areaName,areaCode,cases";
    out += lineEnd;
    for (std::size_t i = first; i < last; ++i)
        out += world.row(i) + lineEnd;
    return out;
}

// `text` as one gzip member.
std::string gzipped(std::string_view text)
{
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::string out(deflateBound(&stream, uLong(text.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(text.data()));
    stream.avail_in = uInt(text.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

std::map<CaseKey, int> storedCases(const store::StoreHandle &c)
{
    std::map<CaseKey, int> out;
    for (const auto &r : c.container()->toolContext().fetch<store::AreaAgeDateCases>())
        out[{r.date, r.areaCode, r.age}] = r.cases;
    return out;
}

std::map<std::string, std::string> storedNames(const store::StoreHandle &c)
{
    std::map<std::string, std::string> out;
    for (const auto &r : c.container()->toolContext().fetch<store::AreaCodeName>())
        out[r.areaCode] = r.areaName;
    return out;
}

std::map<std::pair<std::string, std::string>, int> storedPopulation(const store::StoreHandle &c)
{
    std::map<std::pair<std::string, std::string>, int> out;
    for (const auto &r : c.container()->toolContext().fetch<store::AreaAgeDemographics>())
        out[{r.areaCode, r.age}] = r.population;
    return out;
}

// The cases of the world's rows [first, last).
std::map<CaseKey, int> casesOfRows(const World &world, std::size_t first, std::size_t last)
{
    std::map<CaseKey, int> out;
    const std::size_t areas = world.areas().size();
    for (std::size_t i = first; i < last; ++i) {
        const std::size_t a = i % areas;
        const std::size_t d = world.dates().size() - 1 - i / areas;
        for (const std::string &label : World::caseLabels())
            out[{world.dates()[d], world.areas()[a].code, label}] = world.cases(a, d, label);
    }
    return out;
}

class FileImport : public ::testing::Test {
protected:
    std::unique_ptr<DataUpdater> makeUpdater(const store::StoreHandle &c, std::string populationFile = {})
    {
        DataUpdaterOptions options{QString::fromStdString((dir.path() / "settings.ini").string()),
                                   std::move(populationFile), &log};
        return std::make_unique<DataUpdater>(c, options);
    }

    std::filesystem::path write(const std::string &name, std::string_view bytes)
    {
        const auto path = files.path() / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // Runs startFileImport() while the main thread serves the event loop.
    FileImportOutcome importFiles(DataUpdater &u, std::vector<std::filesystem::path> paths)
    {
        std::optional<FileImportOutcome> outcome;
        u.startFileImport(std::move(paths), [&](const FileImportOutcome &o) { outcome = o; });
        EXPECT_TRUE(test::waitFor([&] { return outcome.has_value(); }, 120000)) << "the import did not finish";
        return outcome.value_or(FileImportOutcome{});
    }
    FileImportOutcome importFiles(std::vector<std::filesystem::path> paths)
    {
        return importFiles(*updater, std::move(paths));
    }

    std::exception_ptr waitForPopulation(const std::function<void(std::function<void(std::exception_ptr)>)> &start)
    {
        bool finished = false;
        std::exception_ptr error;
        start([&](std::exception_ptr e) {
            error = e;
            finished = true;
        });
        EXPECT_TRUE(test::waitFor([&] { return finished; }, 120000)) << "the population work did not finish";
        return error;
    }

    static const FileImportError *fileError(const std::exception_ptr &error)
    {
        try {
            if (error)
                std::rethrow_exception(error);
        } catch (const FileImportError &e) {
            static thread_local std::optional<FileImportError> kept;
            kept.emplace(e);
            return &*kept;
        } catch (...) {
        }
        return nullptr;
    }

    test::TempStoreDir dir;
    test::TempStoreDir files;
    store::StoreHandle controller{store::Container::open(dir.file())};
    std::ostringstream log;
    std::unique_ptr<DataUpdater> updater = makeUpdater(controller);
};

// The pages of the sample service saved to disk, one of them gzipped, give exactly the store that
// downloading them gives; importing them again changes nothing, and the updates' own record of how
// far they came does not move.
TEST_F(FileImport, SavedPagesGiveTheStoreThatDownloadingThemGives)
{
    SampleService service(smallService());
    service.start();

    test::TempStoreDir downloadDir;
    store::StoreHandle downloaded{store::Container::open(downloadDir.file())};
    {
        auto downloader = makeUpdater(downloaded);
        downloader->setCaseDataEndpoint(service.endpoint());
        bool finished = false;
        std::exception_ptr error;
        downloader->startUpdate([&](std::exception_ptr e) {
            error = e;
            finished = true;
        });
        ASSERT_TRUE(test::waitFor([&] { return finished; }, 120000));
        ASSERT_FALSE(error) << describe(error);
    }

    const std::vector<std::filesystem::path> pages = {
        write("page-1.csv", service.pageBody("", 1)),
        write("page-2.csv.gz", gzipped(service.pageBody("", 2))),
        write("page-3", service.pageBody("", 3)),
    };
    importtool::ImportOptions options;
    options.store = dir.file();
    options.files = pages;
    std::ostringstream out, err;
    {
        // The tool opens the store on its own, as it would beside a running application.
        EXPECT_EQ(importtool::run(options, out, err), importtool::Success) << err.str();
    }
    // Pages of 40 lines of 6 areas: a page starts part way through a date.
    EXPECT_EQ(out.str(), "page-1.csv: 40 rows stored, newest date 2021-08-04\n"
                         "page-2.csv.gz: 40 rows stored, newest date 2021-07-29\n"
                         "page-3: 16 rows stored, newest date 2021-07-22\n");
    EXPECT_EQ(err.str(), "");

    const auto cases = storedCases(downloaded);
    ASSERT_EQ(cases.size(), 96u * World::caseLabels().size());
    EXPECT_EQ(storedCases(controller), cases);
    EXPECT_EQ(storedNames(controller), storedNames(downloaded));

    std::ostringstream again;
    EXPECT_EQ(importtool::run(options, again, err), importtool::Success) << err.str();
    EXPECT_EQ(again.str(), out.str());
    EXPECT_EQ(storedCases(controller), cases);
    EXPECT_EQ(storedNames(controller), storedNames(downloaded));
    EXPECT_EQ(updater->newestCasesDate(), std::nullopt);
    EXPECT_EQ(updater->continuation(), std::nullopt);
}

// The ways a file may be laid out that read the same: CR LF line ends, several gzip members one
// after the other, no line end after the last line, a gzip file named as plain text.
TEST_F(FileImport, LayoutsThatReadTheSame)
{
    const World world(largeWorld());
    const std::string plain = caseFile(world, 0, 300);
    const std::string withoutLastLineEnd = plain.substr(0, plain.size() - 1);
    std::string crlf = caseFile(world, 0, 300, "\r\n");
    const std::string members = gzipped(caseFile(world, 0, 100)) + gzipped(caseFile(world, 100, 300).substr(29));

    const std::map<CaseKey, int> expected = casesOfRows(world, 0, 300);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain.csv", plain},
        {"crlf.csv", crlf},
        {"members.csv.gz", members},
        {"no-last-line-end.csv", withoutLastLineEnd},
        {"compressed-but-named.csv", gzipped(plain)},
    };
    for (const auto &[name, bytes] : cases) {
        SCOPED_TRACE(name);
        test::TempStoreDir fresh;
        store::StoreHandle c{store::Container::open(fresh.file())};
        auto u = makeUpdater(c);
        const FileImportOutcome outcome = importFiles(*u, {write(name, bytes)});
        ASSERT_TRUE(outcome.succeeded()) << describe(outcome.error);
        ASSERT_EQ(outcome.files.size(), 1u);
        EXPECT_EQ(outcome.files[0].rows, 300u);
        EXPECT_EQ(outcome.files[0].newestDate, "2021-08-04");
        EXPECT_EQ(storedCases(c), expected);
        EXPECT_EQ(storedNames(c).size(), 100u);
    }
}

// A bad line in the middle of the second file: the first file and the batches of the second before
// the failing one stay; the message names the file and the line; the files after it are not read.
TEST_F(FileImport, BadLineStopsTheImportKeepingWhatCameBefore)
{
    const World world(largeWorld());
    // The bad line is line 2,000 of the file (the header and 1,998 rows before it); the first batch
    // (lines 2 to 1,025) is stored, the second (lines 1,026 to 2,049) is not.
    constexpr std::size_t badRow = 1998;
    const std::string good = world.row(badRow);
    const auto comma = good.find(',');
    const auto countAt = good.find("'cases': ") + 9;
    struct Case {
        const char *name;
        std::string line;
        std::string reason;
    };
    const std::vector<Case> badLines = {
        {"date", "2021-02-30" + good.substr(comma),
         "the date \"2021-02-30\" is not a calendar date in the form yyyy-MM-dd up to tomorrow "
         "(DataUpdateError.unexpectedDate)"},
        {"count", good.substr(0, countAt) + "-1" + good.substr(good.find_first_of(",}", countAt)),
         "the case count \"-1\" is not a whole number from 0 to 2147483647 (DataUpdateError.unexpectedCount)"},
        {"fields", good.substr(0, comma),
         "the row does not hold the expected values (DataUpdateError.unexpectedValueCount)"},
    };
    for (const auto &bad : badLines) {
        SCOPED_TRACE(bad.name);
        test::TempStoreDir fresh;
        importtool::ImportOptions options;
        options.store = fresh.file();
        std::string text = caseFile(world, 1000, 1000 + badRow);
        text += bad.line + "\n";
        for (std::size_t i = badRow + 1; i < 2500; ++i)
            text += world.row(i) + "\n";
        options.files = {write("first.csv", caseFile(world, 0, 10)), write("areas-2021-07.csv.gz", gzipped(text)),
                         write("after.csv", caseFile(world, 4000, 4010))};
        std::ostringstream out, err;
        EXPECT_EQ(importtool::run(options, out, err), importtool::ImportFailed);
        EXPECT_EQ(out.str(), "first.csv: 10 rows stored, newest date 2021-08-04\n");
        EXPECT_EQ(err.str(), "tessaly-import: areas-2021-07.csv.gz, line 2,000: " + bad.reason + "\n");

        store::StoreHandle c{store::Container::open(fresh.file())};
        auto expected = casesOfRows(world, 0, 10);
        expected.merge(casesOfRows(world, 1000, 1000 + 1024));
        EXPECT_EQ(storedCases(c), expected);
        // The names of the stored rows are stored with them.
        EXPECT_EQ(storedNames(c).size(), 100u);
    }
}

// Files that are not case data, or damaged, are refused before anything is stored, with a message
// that names the file; the good file given before them is not imported either.
TEST_F(FileImport, FilesThatCannotBeImportedChangeNothing)
{
    const World world(largeWorld());
    const std::string csv = caseFile(world, 0, 2000);
    const std::string gz = gzipped(csv);
    std::string corrupt = gz;
    corrupt[corrupt.size() / 2] = char(corrupt[corrupt.size() / 2] ^ 0x55);
    std::string badChecksum = gz;
    badChecksum[badChecksum.size() - 6] = char(badChecksum[badChecksum.size() - 6] ^ 1); // in the CRC-32
    const std::string png = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + std::string(200, '\x01');
    const std::string html = "<!DOCTYPE html>\n<html><body>Not found</body></html>\n";
    using Problem = FileImportError::Problem;
    struct Case {
        const char *name;
        std::string bytes;
        Problem problem;
        std::string message;
    };
    std::filesystem::create_directory(files.path() / "a-folder");
    const std::vector<Case> refused = {
        {"truncated.csv.gz", gz.substr(0, gz.size() - 20), Problem::DamagedCompression,
         "truncated.csv.gz: the compressed file is damaged or incomplete ("},
        {"corrupt.csv.gz", corrupt, Problem::DamagedCompression,
         "corrupt.csv.gz: the compressed file is damaged or incomplete ("},
        {"checksum.csv.gz", badChecksum, Problem::DamagedCompression,
         "checksum.csv.gz: the compressed file is damaged or incomplete ("},
        {"trailing.csv.gz", gz + "garbage", Problem::DamagedCompression,
         "trailing.csv.gz: the compressed file is damaged or incomplete ("},
        {"map.png", png, Problem::NotCaseData,
         "map.png: this is not a case data file: its first line is not \"date,areaName,areaCode,cases\""},
        {"page.html", html, Problem::NotCaseData,
         "page.html: this is not a case data file: its first line is not \"date,areaName,areaCode,cases\""},
        {"page.html.gz", gzipped(html), Problem::NotCaseData,
         "page.html.gz: this is not a case data file: its first line is not \"date,areaName,areaCode,cases\""},
        {"other-header.csv", "date,areaCode,cases\n2021-08-01,E06000001,3\n", Problem::NotCaseData,
         "other-header.csv: this is not a case data file: its first line is not"},
        {"binary.bin", std::string(20000, 'x'), Problem::NotCaseData,
         "binary.bin: this is not a case data file: it has no line end in its first 4096 bytes"},
        {"empty.csv", "", Problem::NotCaseData, "empty.csv: this is not a case data file: it is empty"},
        {"missing.csv", {}, Problem::Unreadable, "missing.csv: the file does not exist"},
        {"a-folder", {}, Problem::Unreadable, "a-folder: this is not a regular file"},
    };
    const auto good = write("good.csv", csv);
    for (const auto &c : refused) {
        SCOPED_TRACE(c.name);
        auto path = files.path() / c.name;
        if (c.problem != Problem::Unreadable)
            path = write(c.name, c.bytes);
        const FileImportOutcome outcome = importFiles({good, path});
        const FileImportError *error = fileError(outcome.error);
        ASSERT_TRUE(error) << describe(outcome.error);
        EXPECT_EQ(error->problem(), c.problem);
        EXPECT_EQ(error->path(), path);
        EXPECT_EQ(std::string(error->what()).substr(0, c.message.size()), c.message);
        EXPECT_TRUE(outcome.files.empty());
        EXPECT_TRUE(storedCases(controller).empty());
        EXPECT_FALSE(updater->isUpdating());
    }
}

// Cancelling keeps the transactions committed so far, moves nothing of the updates' record, and
// leaves the updater ready for the next run.
TEST_F(FileImport, CancelKeepsCommittedTransactions)
{
    const World world(largeWorld());
    const auto path = write("all.csv", caseFile(world, 0, 6500));
    updater->setNewestCasesDate("2021-05-01");
    // At the first commit (6,000 lines), the views are reset; cancelling there ends the import
    // before its next line.
    const auto connection = QObject::connect(&controller.container()->notifier(), &store::StoreNotifier::wasReset,
                                             [this] { updater->cancel(); });
    const FileImportOutcome outcome = importFiles({path});
    QObject::disconnect(connection);

    EXPECT_TRUE(outcome.cancelled);
    EXPECT_FALSE(outcome.error) << describe(outcome.error);
    EXPECT_TRUE(outcome.files.empty());
    EXPECT_EQ(storedCases(controller), casesOfRows(world, 0, 6000));
    EXPECT_EQ(updater->newestCasesDate(), "2021-05-01");
    EXPECT_FALSE(updater->isUpdating());
    EXPECT_FALSE(updater->progressPublisher().hasProgress());

    // The next import runs as usual.
    const FileImportOutcome next = importFiles({path});
    EXPECT_TRUE(next.succeeded()) << describe(next.error);
    EXPECT_EQ(storedCases(controller), casesOfRows(world, 0, 6500));
}

// A file import holds the job of the updates: neither an update nor another import starts meanwhile.
TEST_F(FileImport, OneJobAtATime)
{
    const World world(largeWorld());
    const auto path = write("all.csv", caseFile(world, 0, 6500));
    std::optional<FileImportOutcome> first;
    updater->startFileImport({path}, [&](const FileImportOutcome &o) { first = o; });
    EXPECT_TRUE(updater->isUpdating());

    std::optional<FileImportOutcome> second;
    updater->startFileImport({path}, [&](const FileImportOutcome &o) { second = o; });
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(describe(second->error), "An update is already running");
    std::exception_ptr updateError;
    updater->startUpdate([&](std::exception_ptr e) { updateError = e; });
    EXPECT_EQ(describe(updateError), "An update is already running");

    ASSERT_TRUE(test::waitFor([&] { return first.has_value(); }, 120000));
    EXPECT_TRUE(first->succeeded()) << describe(first->error);
    EXPECT_FALSE(updater->isUpdating());
}

// The progress names the file being read and its size on disk, and is cleared at the end.
TEST_F(FileImport, ProgressNamesTheFileAndItsBytes)
{
    const World world(largeWorld());
    const std::string compressed = gzipped(caseFile(world, 0, 3000));
    const std::vector<std::filesystem::path> paths = {write("one.csv", caseFile(world, 3000, 3100)),
                                                      write("two.csv.gz", compressed)};
    ProgressPublisher &publisher = updater->progressPublisher();
    std::vector<FileProgress> seen;
    std::vector<bool> hadProgress;
    QObject::connect(&publisher, &ProgressPublisher::fileProgressChanged, [&] {
        seen.push_back(publisher.fileProgress());
        hadProgress.push_back(publisher.hasProgress());
    });
    const FileImportOutcome outcome = importFiles(paths);
    ASSERT_TRUE(outcome.succeeded()) << describe(outcome.error);

    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen.front(),
              (FileProgress{QStringLiteral("one.csv"), 0, 2, 0, qint64(std::filesystem::file_size(paths[0]))}));
    const auto second = std::find_if(seen.begin(), seen.end(), [](const FileProgress &p) { return p.fileIndex == 1; });
    ASSERT_NE(second, seen.end());
    EXPECT_EQ(*second, (FileProgress{QStringLiteral("two.csv.gz"), 1, 2, 0, qint64(compressed.size())}));
    for (const auto &p : seen)
        EXPECT_LE(p.bytesRead, p.bytesTotal);
    EXPECT_TRUE(hadProgress.front());
    EXPECT_EQ(seen.back(), FileProgress{});
    EXPECT_FALSE(publisher.hasProgress());
    EXPECT_EQ(publisher.fileName(), QString());
}

// A store open for viewing only is refused as for an update, and nothing is read into it.
TEST_F(FileImport, ReadOnlyStoreIsRefused)
{
    const World world(largeWorld());
    const auto path = write("some.csv", caseFile(world, 0, 10));
    store::StoreHandle readOnly{store::Container::open(dir.file(), store::Container::OpenMode::ReadOnly)};
    auto u = makeUpdater(readOnly);
    const FileImportOutcome outcome = importFiles(*u, {path});
    ASSERT_TRUE(outcome.error);
    EXPECT_NE(describe(outcome.error).find("The store is open read-only, so the import cannot write to it"),
              std::string::npos)
        << describe(outcome.error);
    EXPECT_TRUE(storedCases(controller).empty());
}

// The tool on a damaged store says so and exits with the status that tells it apart.
TEST_F(FileImport, ToolOnDamagedStoreSaysSo)
{
    test::TempStoreDir damagedDir;
    ASSERT_TRUE(test::writeStoreWithDamagedPages(damagedDir.file()));
    const World world(largeWorld());
    importtool::ImportOptions options;
    options.store = damagedDir.file();
    options.files = {write("some.csv", caseFile(world, 0, 3000))};
    std::ostringstream out, err;
    EXPECT_EQ(importtool::run(options, out, err), importtool::StoreDamaged);
    EXPECT_NE(err.str().find("is damaged"), std::string::npos) << err.str();
}

TEST(ImportTool, Arguments)
{
    struct Case {
        QStringList arguments;
        std::string usageError; // empty: accepted
    };
    const std::vector<Case> cases = {
        {{"a.csv", "b.csv.gz"}, ""},
        {{"--population", "p.csv"}, ""},
        {{"--store", "s.sqlite", "a.csv"}, ""},
        {{}, "no file to import"},
        {{"--population", "p.csv", "a.csv"},
         "--population loads one population file; import case files in a run of their own"},
        {{"--population", "p.csv", "--population", "q.csv"}, "--population takes one file"},
        {{"--bogus", "a.csv"}, "Unknown option 'bogus'."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const auto parsed = importtool::parseArguments(QStringList{"tessaly-import"} + c.arguments);
        if (c.usageError.empty())
            EXPECT_TRUE(std::holds_alternative<importtool::ImportOptions>(parsed));
        else if (const auto *error = std::get_if<importtool::UsageError>(&parsed))
            EXPECT_EQ(error->message, c.usageError);
        else
            ADD_FAILURE() << "accepted";
    }
    EXPECT_EQ(importtool::summaryLine("areas-2021-07.csv.gz", 40212, "2021-07-31"),
              "areas-2021-07.csv.gz: 40,212 rows stored, newest date 2021-07-31");
    EXPECT_EQ(importtool::summaryLine("one.csv", 1, "2021-07-31"), "one.csv: 1 row stored, newest date 2021-07-31");
    EXPECT_EQ(importtool::summaryLine("empty.csv", 0, ""), "empty.csv: 0 rows stored");
}

TEST(ImportTool, GroupedNumbers)
{
    const std::vector<std::pair<std::size_t, std::string>> cases = {
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {40213, "40,213"}, {999999, "999,999"}, {1234567, "1,234,567"},
    };
    for (const auto &[n, text] : cases)
        EXPECT_EQ(groupedNumber(n), text);
}

// --- population files ----------------------------------------------------------------------------

class PopulationFile : public FileImport {
protected:
    // A world other than the bundled sample's, so that its population differs.
    const World world{WorldOptions{.seed = 99, .areaCount = 12}};
};

// A population file loaded at run time gives the table that a build (or options) with the same file
// gives, replacing what was there; the next start reads the copy; going back to the bundled file
// gives the bundled table again.
TEST_F(PopulationFile, LoadedFileReplacesTheTableAndIsUsedAtTheNextStart)
{
    const auto file = write("ons-2021.csv", world.populationCsv());

    test::TempStoreDir builtDir;
    store::StoreHandle built{store::Container::open(builtDir.file())};
    makeUpdater(built, file.string())->importPopulation();
    const auto expected = storedPopulation(built);
    ASSERT_EQ(expected.size(), 12u * 19u);

    updater->importPopulation(); // the bundled file
    const auto bundled = storedPopulation(controller);
    ASSERT_NE(bundled, expected);
    EXPECT_TRUE(updater->populationInUse().bundled);

    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    ASSERT_FALSE(waitForPopulation([&](auto done) { updater->startPopulationLoad(file, done); }));
    EXPECT_EQ(storedPopulation(controller), expected);
    const PopulationSource source = updater->populationInUse();
    EXPECT_FALSE(source.bundled);
    EXPECT_EQ(source.fileName, QStringLiteral("ons-2021.csv"));
    EXPECT_GE(source.loadedAt, before);
    EXPECT_LE(source.loadedAt, QDateTime::currentDateTimeUtc().addSecs(1));
    EXPECT_TRUE(std::filesystem::exists(updater->loadedPopulationPath()));
    EXPECT_FALSE(std::filesystem::exists(updater->loadedPopulationPath().string() + ".new"));

    // The next start, on an emptied table, imports the copy (the original may be gone).
    std::filesystem::remove(file);
    {
        auto context = controller.container()->newBackgroundContext();
        context->beginTransaction();
        context->deleteAll(store::RecordType::AreaAgeDemographics);
        context->commitTransaction();
    }
    makeUpdater(controller)->importPopulation();
    EXPECT_EQ(storedPopulation(controller), expected);

    ASSERT_FALSE(waitForPopulation([&](auto done) { updater->startBundledPopulationRestore(done); }));
    EXPECT_EQ(storedPopulation(controller), bundled);
    EXPECT_TRUE(updater->populationInUse().bundled);
    EXPECT_FALSE(std::filesystem::exists(updater->loadedPopulationPath()));
    EXPECT_FALSE(std::filesystem::exists(updater->loadedPopulationInfoPath()));
}

// A gzip-compressed population file reads as the plain one.
TEST_F(PopulationFile, CompressedFileLoads)
{
    updater->loadPopulationFile(write("ons.csv.gz", gzipped(world.populationCsv())));
    test::TempStoreDir plainDir;
    store::StoreHandle plain{store::Container::open(plainDir.file())};
    makeUpdater(plain)->loadPopulationFile(write("ons.csv", world.populationCsv()));
    EXPECT_EQ(storedPopulation(controller), storedPopulation(plain));
}

// A file that breaks a rule on any line changes nothing: neither the table nor the copy in use.
TEST_F(PopulationFile, BadFileChangesNothing)
{
    const std::string header = "category,areaCode,gender,age,population\n";
    const std::string good = "AGE_ONLY,E06000001,ALL,00_04,1234\n";
    using Problem = FileImportError::Problem;
    struct Case {
        const char *name;
        std::string text;
        Problem problem;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"header.csv", "category,areaCode,age,population\n" + good, Problem::NotCaseData,
         "header.csv: this is not a population file: its first line is not "
         "\"category,areaCode,gender,age,population\""},
        {"fields.csv", header + good + "AGE_ONLY,E06000001,ALL,05_09\n", Problem::BadLine,
         "fields.csv, line 3: the row has 4 fields, not 5"},
        {"negative.csv", header + good + "AGE_ONLY,E06000001,ALL,05_09,-1\n", Problem::BadLine,
         "negative.csv, line 3: the population \"-1\" is not a whole number from 0 to 2147483647"},
        {"too-large.csv", header + good + "AGE_ONLY,E06000001,ALL,05_09,2147483648\n", Problem::BadLine,
         "too-large.csv, line 3: the population \"2147483648\" is not a whole number from 0 to 2147483647"},
        // Rows that are not stored follow the same number rules.
        {"skipped-row.csv", header + good + "AGE_GROUP,E06000001,ALL,00_59,many\n", Problem::BadLine,
         "skipped-row.csv, line 3: the population \"many\" is not a whole number from 0 to 2147483647"},
        {"band.csv", header + good + "AGE_ONLY,E06000001,ALL,00_05,7\n", Problem::BadLine,
         "band.csv, line 3: the age \"00_05\" is not one of the five-year bands 00_04 to 90+"},
        {"no-area.csv", header + "AGE_ONLY,E06000001,MALE,00_04,7\n", Problem::NotCaseData,
         "no-area.csv: the file has no row of category AGE_ONLY and gender ALL, so it holds no area"},
        {"empty.csv", "", Problem::NotCaseData, "empty.csv: this is not a population file: it is empty"},
    };
    const auto inUse = write("in-use.csv", world.populationCsv());
    updater->loadPopulationFile(inUse);
    const auto before = storedPopulation(controller);
    std::ifstream copyStream(updater->loadedPopulationPath(), std::ios::binary);
    const std::string copyBefore{std::istreambuf_iterator<char>(copyStream), {}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = write(c.name, c.text);
        const std::exception_ptr error =
            waitForPopulation([&](auto done) { updater->startPopulationLoad(path, done); });
        const FileImportError *fileErr = fileError(error);
        ASSERT_TRUE(fileErr) << describe(error);
        EXPECT_EQ(fileErr->problem(), c.problem);
        EXPECT_EQ(std::string(fileErr->what()), c.message);
        EXPECT_EQ(storedPopulation(controller), before);
        std::ifstream copy(updater->loadedPopulationPath(), std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), {}), copyBefore);
        EXPECT_EQ(updater->populationInUse().fileName, QStringLiteral("in-use.csv"));
        EXPECT_FALSE(std::filesystem::exists(updater->loadedPopulationPath().string() + ".new"));
    }
}

// Population work runs one piece after the other, in the order it was asked for.
TEST_F(PopulationFile, LoadWaitsForTheStartUpImport)
{
    const auto file = write("ons.csv", world.populationCsv());
    std::vector<std::string> order;
    std::exception_ptr importError, loadError;
    updater->startPopulationImport([&](std::exception_ptr e) {
        importError = e;
        order.push_back("start-up");
    });
    updater->startPopulationLoad(file, [&](std::exception_ptr e) {
        loadError = e;
        order.push_back("load");
    });
    ASSERT_TRUE(test::waitFor([&] { return order.size() == 2; }, 120000));
    EXPECT_EQ(order, (std::vector<std::string>{"start-up", "load"}));
    EXPECT_FALSE(importError) << describe(importError);
    EXPECT_FALSE(loadError) << describe(loadError);

    test::TempStoreDir builtDir;
    store::StoreHandle built{store::Container::open(builtDir.file())};
    makeUpdater(built, file.string())->importPopulation();
    EXPECT_EQ(storedPopulation(controller), storedPopulation(built));
}

// `tessaly-import --population` loads the file with the same code.
TEST_F(PopulationFile, ToolLoadsAPopulationFile)
{
    importtool::ImportOptions options;
    options.store = dir.file();
    options.population = write("ons.csv", world.populationCsv());
    std::ostringstream out, err;
    EXPECT_EQ(importtool::run(options, out, err), importtool::Success) << err.str();
    EXPECT_EQ(out.str(), "ons.csv: population loaded\n");
    EXPECT_EQ(storedPopulation(controller).size(), 12u * 19u);

    options.population = write("bad.csv", "category,areaCode,gender,age,population\nAGE_ONLY,E1,ALL,00_04,x\n");
    std::ostringstream out2, err2;
    EXPECT_EQ(importtool::run(options, out2, err2), importtool::ImportFailed);
    EXPECT_EQ(err2.str(), "tessaly-import: bad.csv, line 2: the population \"x\" is not a whole number from 0 to "
                          "2147483647\n");
    EXPECT_EQ(storedPopulation(controller).size(), 12u * 19u);
}

} // namespace
