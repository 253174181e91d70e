// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "csvexport/seriesexport.h"

#include "ages/ageoptions.h"
#include "series/dateusecase.h"
#include "stats/search.h"
#include "store/container.h"
#include "store/databaseworker.h"

#include <QEventLoop>

#include <cmath>
#include <variant>

namespace tessaly::exporter {

namespace {

// Empty when there is no value (no positive population to divide by).
std::string optionalNumberText(const std::optional<double> &value)
{
    if (!value)
        return {};
    // An absent rate and a NaN stay apart in the output: the first leaves the field empty, the
    // second is written as the text NaN and does not go through numberText().
    return std::isnan(*value) ? "NaN" : numberText(*value);
}

// Runs `read` with the database worker's context, as the screens' reads run, and waits for its
// result in an event loop. Gives the result, or the description of the error it threw.
template <typename T, typename Read> std::variant<T, std::string> readOnWorker(store::DatabaseWorker &worker, Read read)
{
    QEventLoop loop;
    auto channel = std::make_shared<store::RequestChannel>(&loop);
    const auto request = channel->next();
    std::optional<std::variant<T, std::string>> result;
    // The delivery writes to `result` and `loop` by reference, and both live in this stack frame,
    // so the function must not return before the delivery has run. The wait below sees to that.
    // The channel is shared, because the posted task needs it too.
    worker.post([channel, id = request.id, read = std::move(read), &result, &loop](store::Context &context) {
        // Starts as a default T, so T must be default-constructible. It must also not be
        // std::string itself, or callers could not tell a result from an error text.
        std::variant<T, std::string> value;
        try {
            value = read(context);
        } catch (const std::exception &error) {
            value = std::string(error.what());
        }
        channel->deliver(id, [value = std::move(value), &result, &loop]() mutable {
            result = std::move(value);
            loop.quit();
        });
    });
    // A quit() sent before exec() has no effect, so entering the loop with the result already
    // there would wait with nothing left to end it.
    if (!result)
        loop.exec();
    channel->close();
    // Holds a value by now: the delivery sets `result` before it quits the loop.
    return std::move(*result);
}

// The text carries its own line end, so callers stream it as it is.
std::string unknownArea(const std::string &code)
{
    return "tessaly-export: the store has no area with the code \"" + code + "\"\n";
}

} // namespace

void writeSeries(std::ostream &out, const series::DateSeries &model)
{
    // The names must stay in the order in which the loop streams the fields; nothing else ties the
    // two together.
    out << "date,cases,lastWeekCases,lastWeekCaseRate\n";
    for (const auto &row : model.cases)
        out << csvTextField(row.date) << ',' << row.cases << ',' << row.lastWeekCases << ','
            << optionalNumberText(row.lastWeekCaseRate) << '\n';
}

void writeCasesSince(std::ostream &out, const std::optional<series::CasesSince> &casesSince)
{
    out << "statistic,value\n";
    if (!casesSince)
        return;
    // The counts go out as they are; only the two proportions can be absent or NaN and need
    // optionalNumberText().
    out << "casesMar2020," << casesSince->casesMar2020 << '\n';
    out << "casesJun2021," << casesSince->casesJun2021 << '\n';
    out << "proportionMar2020," << optionalNumberText(casesSince->proportionMar2020) << '\n';
    out << "proportionJun2021," << optionalNumberText(casesSince->proportionJun2021) << '\n';
}

void writeAreaSeries(std::ostream &out, const series::DateSeries &model,
                     const std::optional<series::CasesSince> &casesSince)
{
    writeSeries(out, model);
    // The tables differ in width, four columns against two, so a reader has to split the document
    // at this blank line.
    out << '\n';
    writeCasesSince(out, casesSince);
}

void writeAgeHeatMap(std::ostream &out, const series::AgeHeatMap &map)
{
    out << "weekEnding,age,cases,rate\n";
    for (const auto &week : map.weeks)
        for (std::size_t band = 0; band < map.ages.size() && band < week.cells.size(); ++band)
            out << csvTextField(week.weekEnding) << ',' << csvTextField(map.ages[band]) << ',' << week.cells[band].cases
                << ',' << optionalNumberText(week.cells[band].rate) << '\n';
}

void writeComparison(std::ostream &out, const series::Comparison &comparison)
{
    out << "date,areaCode,lastWeekCases,lastWeekCaseRate\n";
    // An area with an empty series leaves no line at all, so its code does not show up in the
    // output. The daily count of a row is not written here.
    for (const auto &compared : comparison.areas)
        for (const auto &row : compared.series)
            out << csvTextField(row.date) << ',' << csvTextField(compared.area.id) << ',' << row.lastWeekCases << ','
                << optionalNumberText(row.lastWeekCaseRate) << '\n';
}

int exportSeries(store::Container &container, const ExportOptions &options, std::ostream &out, std::ostream &err)
{
    // The area is looked up on the tool context before a worker exists, so an unknown code ends
    // with status 2 without starting one.
    auto &context = container.toolContext();
    std::optional<stats::Area> area;
    try {
        area = stats::fetchArea(context, options.area);
    } catch (const store::StoreError &error) {
        err << "tessaly-export: reading the store failed: " << error.what() << '\n';
        return 1;
    }
    if (!area) {
        err << "tessaly-export: the store has no area with the code \"" << options.area << "\"\n";
        return 2;
    }

    // shared_from_this() needs a container that a shared_ptr already owns; one on the stack would
    // throw here.
    store::DatabaseWorker worker(container.shared_from_this());
    series::DateUseCase useCase(worker);
    QString failure;
    QEventLoop loop;
    // Both signals are connected before the areas and ages are set, so nothing emitted from then
    // on goes unheard. Either one ends the wait.
    QObject::connect(&useCase, &series::DateUseCase::seriesUpdated, &loop, &QEventLoop::quit);
    QObject::connect(&useCase, &series::DateUseCase::fetchFailed, &loop, [&](const QString &description) {
        failure = description;
        loop.quit();
    });
    useCase.setAreas({*area});
    useCase.setAges(options.ages);
    if (useCase.isLive())
        loop.exec();
    // The text doubles as the flag: it stays empty until fetchFailed brings a description.
    if (!failure.isEmpty()) {
        err << "tessaly-export: reading the store failed: " << failure.toStdString() << '\n';
        return 1;
    }
    writeAreaSeries(out, useCase.dateSeries(), useCase.casesSince());
    out.flush();
    // A write error, such as a full disk, may show only once the buffer is flushed, so the stream
    // is tested after flush(). A failed write gives status 1, like a failed read.
    return out ? 0 : 1;
}

int exportAgeHeatMap(store::Container &container, const ExportOptions &options, std::ostream &out, std::ostream &err)
{
    store::DatabaseWorker worker(container.shared_from_this());
    // Absent for an area the store does not know.
    using Read = std::optional<series::AgeHeatMap>;
    const auto read = readOnWorker<Read>(worker, [code = options.area](store::Context &context) -> Read {
        // One read transaction spans the lookup and the heat map, so both answer from the same
        // state of the store.
        store::Context::ReadTransaction snapshot(context);
        if (!stats::fetchArea(context, code))
            return std::nullopt;
        return series::readAgeHeatMap(context, code, ages::ageBands());
    });
    if (const auto *failure = std::get_if<std::string>(&read)) {
        err << "tessaly-export: reading the store failed: " << *failure << '\n';
        return 1;
    }
    // Two layers carry three outcomes: the variant tells a thrown error (status 1) from a finished
    // read, and the optional inside it tells an unknown area (status 2) from a map.
    const auto &map = std::get<Read>(read);
    if (!map) {
        err << unknownArea(options.area);
        return 2;
    }
    writeAgeHeatMap(out, *map);
    out.flush();
    return out ? 0 : 1;
}

int exportComparison(store::Container &container, const ExportOptions &options, std::ostream &out, std::ostream &err)
{
    store::DatabaseWorker worker(container.shared_from_this());
    using Read = std::variant<series::Comparison, series::ComparisonError>;
    const auto read =
        readOnWorker<Read>(worker, [codes = options.compare, ages = options.ages](store::Context &context) -> Read {
            return *series::readComparison(context, codes, ages);
        });
    if (const auto *failure = std::get_if<std::string>(&read)) {
        err << "tessaly-export: reading the store failed: " << *failure << '\n';
        return 1;
    }
    // A list that was refused is a result of the read, not an error it threw, so it lies in the
    // inner variant and gives status 2 where a thrown error gave 1.
    const auto &result = std::get<Read>(read);
    if (const auto *error = std::get_if<series::ComparisonError>(&result)) {
        // The arguments were checked already; only the store can tell an unknown code.
        if (error->kind == series::ComparisonError::Kind::UnknownArea)
            err << unknownArea(error->areaCode);
        else
            err << "tessaly-export: the list of areas to compare is not valid\n";
        return 2;
    }
    writeComparison(out, std::get<series::Comparison>(result));
    out.flush();
    return out ? 0 : 1;
}

int exportWeek(store::Container &container, const ExportOptions &options, std::ostream &out, std::ostream &err)
{
    store::DatabaseWorker worker(container.shared_from_this());
    const auto read = readOnWorker<stats::WeekHistory>(
        worker, [ages = options.ages](store::Context &context) { return *stats::readWeekHistory(context, ages); });
    if (const auto *failure = std::get_if<std::string>(&read)) {
        err << "tessaly-export: reading the store failed: " << *failure << '\n';
        return 1;
    }
    // The read takes only the ages and brings the whole history; the week is chosen here, by
    // writeWeek(). No outcome of this function gives status 2.
    writeWeek(out, std::get<stats::WeekHistory>(read), options.weekEnding);
    out.flush();
    return out ? 0 : 1;
}

} // namespace tessaly::exporter
