#include "dateseries.h"

#include <deque>

namespace tessaly::series {

std::vector<DateCaseValue> makeDateCaseValues(const std::vector<AreaAgeCasesEntity> &entities,
                                              std::int64_t population)
{
    const double populationValue = static_cast<double>(population);
    std::vector<DateCaseValue> out;
    std::deque<DateCaseValue> window;
    const std::string *currentDate = nullptr;
    std::int32_t currentSum = 0;

    const auto close = [&] {
        std::int32_t windowSum = 0;
        for (const auto &row : window)
            windowSum += row.cases;
        const std::int32_t lastWeekCases = windowSum + currentSum;
        // The sum above may cover six earlier rows; only then is the oldest dropped, so the
        // next row again sees six.
        if (window.size() > 5)
            window.pop_front();
        const double rate = static_cast<double>(lastWeekCases) / populationValue * 100000.0;
        DateCaseValue row{currentSum, lastWeekCases, rate, *currentDate};
        window.push_back(row);
        out.push_back(std::move(row));
    };

    for (const auto &entity : entities) {
        if (!currentDate) {
            currentDate = &entity.date;
            currentSum = entity.cases;
        } else if (entity.date == *currentDate) {
            currentSum += entity.cases;
        } else {
            close();
            currentDate = &entity.date;
            currentSum = entity.cases;
        }
    }
    if (currentDate)
        close();
    return out;
}

CasesSince makeCasesSince(const std::vector<DateCaseValue> &values, std::int64_t population)
{
    std::int32_t total = 0;
    std::optional<std::int32_t> june;
    for (auto it = values.rbegin(); it != values.rend(); ++it) {
        total += it->cases;
        if (!june && it->date == kJune2021Date)
            june = total;
    }
    const double divisor = population > 0 ? static_cast<double>(population) : 1.0;
    const std::int32_t juneCases = june.value_or(0);
    return CasesSince{total, juneCases, total / divisor, juneCases / divisor};
}

} // namespace tessaly::series
