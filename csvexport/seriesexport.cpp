#include "csvexport/seriesexport.h"

#include "series/dateusecase.h"
#include "store/container.h"
#include "store/databaseworker.h"

#include <QEventLoop>

#include <cmath>

namespace tessaly::exporter {

namespace {

// Empty when there is no value (no positive population to divide by).
std::string optionalNumberText(const std::optional<double> &value)
{
    if (!value)
        return {};
    return std::isnan(*value) ? "NaN" : numberText(*value);
}

} // namespace

void writeSeries(std::ostream &out, const series::DateSeries &model)
{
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
    out << "casesMar2020," << casesSince->casesMar2020 << '\n';
    out << "casesJun2021," << casesSince->casesJun2021 << '\n';
    out << "proportionMar2020," << optionalNumberText(casesSince->proportionMar2020) << '\n';
    out << "proportionJun2021," << optionalNumberText(casesSince->proportionJun2021) << '\n';
}

void writeAreaSeries(std::ostream &out, const series::DateSeries &model,
                     const std::optional<series::CasesSince> &casesSince)
{
    writeSeries(out, model);
    out << '\n';
    writeCasesSince(out, casesSince);
}

std::optional<stats::Area> loadArea(store::Context &context, const std::string &areaCode)
{
    store::FetchRequest request;
    request.predicate = store::Predicate::equals("areaCode", areaCode);
    const auto names = context.fetch<store::AreaCodeName>(request);
    const auto populations = context.fetch<store::AreaAgeDemographics>(request);
    if (names.empty() && populations.empty())
        return std::nullopt;
    stats::Area area;
    area.id = areaCode;
    if (!names.empty())
        area.name = names.front().areaName;
    for (const auto &record : populations)
        area.populationsForAges[record.age] = record.population;
    return area;
}

int exportSeries(store::Container &container, const ExportOptions &options, std::ostream &out, std::ostream &err)
{
    auto &context = container.toolContext();
    std::optional<stats::Area> area;
    try {
        area = loadArea(context, options.area);
    } catch (const store::StoreError &error) {
        err << "tessaly-export: reading the store failed: " << error.what() << '\n';
        return 1;
    }
    if (!area) {
        err << "tessaly-export: the store has no area with the code \"" << options.area << "\"\n";
        return 2;
    }

    store::DatabaseWorker worker(container.shared_from_this());
    series::DateUseCase useCase(worker);
    QString failure;
    QEventLoop loop;
    QObject::connect(&useCase, &series::DateUseCase::seriesUpdated, &loop, &QEventLoop::quit);
    QObject::connect(&useCase, &series::DateUseCase::fetchFailed, &loop, [&](const QString &description) {
        failure = description;
        loop.quit();
    });
    useCase.setAreas({*area});
    useCase.setAges(options.ages);
    if (useCase.isLive())
        loop.exec();
    if (!failure.isEmpty()) {
        err << "tessaly-export: reading the store failed: " << failure.toStdString() << '\n';
        return 1;
    }
    writeAreaSeries(out, useCase.dateSeries(), useCase.casesSince());
    out.flush();
    return out ? 0 : 1;
}

} // namespace tessaly::exporter
