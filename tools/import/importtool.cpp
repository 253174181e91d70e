// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "importtool.h"

#include "import/dataupdater.h"
#include "import/errors.h"
#include "store/container.h"
#include "store/storeerror.h"
#include "store/storehandle.h"

#include <QCommandLineParser>

namespace tessaly::importtool {

namespace {

// Turns the command line into either a checked set of options or a usage error, and carries out
// one import into the store. Parsing opens no file, so help, version and bad arguments can be
// answered before run() touches the store. run() then opens the store for writing, hands the work
// to a DataUpdater and turns the outcome into an exit code. Once the store is open, the
// container's damage state decides whether a failure counts as StoreDamaged or ImportFailed.
const char *const programName = "tessaly-import";

} // namespace

std::variant<ImportOptions, UsageError> parseArguments(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption({{QStringLiteral("p"), QStringLiteral("population")}, QString(), QStringLiteral("file")});
    parser.addOption({QStringLiteral("store"), QString(), QStringLiteral("path")});
    parser.addOption({{QStringLiteral("h"), QStringLiteral("help")}, QString()});
    parser.addOption({QStringLiteral("version"), QString()});
    // parse() reports a bad argument through its result, where QCommandLineParser's process()
    // would print the error and end the program itself. A failure here wins even if --help was
    // given too.
    if (!parser.parse(arguments))
        return UsageError{parser.errorText().toStdString()};

    ImportOptions result;
    result.help = parser.isSet(QStringLiteral("help"));
    result.version = parser.isSet(QStringLiteral("version"));
    // Returns before the file checks, so that --help alone is not refused with "no file to
    // import".
    if (result.help || result.version)
        return result;
    // An absent option yields an empty path, which run() takes as the default location.
    result.store = parser.value(QStringLiteral("store")).toStdString();
    if (parser.values(QStringLiteral("population")).size() > 1)
        return UsageError{"--population takes one file"};
    result.population = parser.value(QStringLiteral("population")).toStdString();
    for (const QString &file : parser.positionalArguments())
        result.files.emplace_back(file.toStdString());
    if (!result.population.empty() && !result.files.empty())
        return UsageError{"--population loads one population file; import case files in a run of their own"};
    // Catches an empty name given together with a case file, as in --population "" a.csv: the
    // check above sees no population and the one below sees a file, so both would let it pass.
    if (parser.isSet(QStringLiteral("population")) && result.population.empty())
        return UsageError{"--population needs a file"};
    if (result.population.empty() && result.files.empty())
        return UsageError{"no file to import"};
    return result;
}

std::string helpText()
{
    return "Usage: tessaly-import [--store PATH] FILE...\n"
           "       tessaly-import [--store PATH] --population FILE\n"
           "\n"
           "Imports saved downloads of the case service into Tessaly's store, with the\n"
           "same code and checks as the application's own updates. Each FILE is CSV in the\n"
           "service's format (first line date,areaName,areaCode,cases), plain or gzip\n"
           "compressed. Every file is checked before anything is stored; then the files\n"
           "are imported in order, and one line per file says how many rows were stored\n"
           "and the newest date. The first line that cannot be read stops the import: the\n"
           "error names the file and the line, and what was stored before it stays.\n"
           "Importing a file again changes nothing. The application may run meanwhile.\n"
           "\n"
           "With --population, loads a population file (first line\n"
           "category,areaCode,gender,age,population, plain or gzip): it is checked\n"
           "completely, then replaces the stored population, and the application uses it\n"
           "from then on instead of its bundled file (its Preferences can go back).\n"
           "\n"
           "Options:\n"
           "  -p, --population FILE  load FILE as the population instead of importing case files\n"
           "  --store PATH           use the store at PATH instead of the application's own\n"
           "  -h, --help             show this help and exit\n"
           "  --version              show the version and licence and exit\n"
           "\n"
           "Exit status: 0 when everything was imported; 1 when a file was refused or a\n"
           "line could not be read (earlier files and rows stay stored), or writing to the\n"
           "store failed; 2 for a bad argument or a store that cannot be opened; 3 when\n"
           "the store is damaged (start Tessaly to move it aside).\n";
}

std::string summaryLine(const std::string &fileName, std::size_t rows, const std::string &newestDate)
{
    // Only exactly 1 takes the singular, so an import that stored nothing reads "0 rows stored".
    std::string line = fileName + ": " + importer::groupedNumber(rows) + (rows == 1 ? " row" : " rows") + " stored";
    if (!newestDate.empty())
        line += ", newest date " + newestDate;
    return line;
}

int run(const ImportOptions &options, std::ostream &out, std::ostream &err)
{
    const std::filesystem::path storePath = options.store.empty() ? store::Container::defaultLocation() : options.store;
    std::shared_ptr<store::Container> container;
    try {
        container = store::Container::open(storePath, store::Container::OpenMode::ReadWrite);
    } catch (const store::StoreError &error) {
        err << programName << ": cannot open the store at " << storePath.string() << ": " << error.what() << '\n';
        // The damage observer is added only after a successful open, so damage met while opening
        // is reported by this message alone and still ends with StoreDamaged.
        return store::isDamage(error) ? StoreDamaged : UsageOrStore;
    }
    // Has to be in place before the updater first uses the store. It holds `err` by reference, so
    // the caller's stream must outlive the container's reports; the path is copied.
    container->addDamageObserver([&err, storePath](const store::StoreError &error) {
        err << programName << ": the store at " << storePath.string() << " is damaged (" << error.what()
            << "). Start Tessaly to move it aside and start afresh." << std::endl;
    });
    // Used by every failure path after the store is open. It asks the container, not the
    // exception, whether the store is damaged, so the exit code does not depend on which error
    // type was thrown.
    const auto failed = [&](std::exception_ptr error) {
        err << programName << ": " << importer::describe(error) << std::endl;
        return container->isDamaged() ? StoreDamaged : ImportFailed;
    };

    importer::DataUpdater updater{store::StoreHandle(container)};
    if (!options.population.empty()) {
        try {
            updater.loadPopulationFile(options.population);
        } catch (...) {
            return failed(std::current_exception());
        }
        out << options.population.filename().string() << ": population loaded" << std::endl;
        return Success;
    }

    // A failed file comes back in `outcome.error` beside the list of files, so the summary lines
    // are written first and the error after them.
    const importer::FileImportOutcome outcome = updater.runFileImport(options.files);
    for (const auto &file : outcome.files)
        out << summaryLine(file.path.filename().string(), file.rows, file.newestDate.value_or("")) << '\n';
    // Flushed before failed() writes to `err`, so that the lines keep their order when both
    // streams go to one terminal.
    out.flush();
    if (outcome.error)
        return failed(outcome.error);
    // What the app does after an import: the index its rates read, built once the rows are in.
    try {
        // Not reached after a failed import or a population load, which return earlier. A failure
        // here gives a failure code although the rows are already stored.
        container->buildCasesByBandIndex();
    } catch (...) {
        return failed(std::current_exception());
    }
    // The stream tests false once a write or the flush has failed, for example on a full disk, so
    // lost summary lines give ImportFailed even if the import went through.
    return out ? Success : ImportFailed;
}

} // namespace tessaly::importtool
