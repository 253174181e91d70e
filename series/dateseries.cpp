#include "dateseries.h"

#include <deque>
#include <limits>

namespace tessaly::series {

namespace {

// Counts are 32-bit like the store's. Real totals stay far below the limit, but the parser takes
// any 32-bit count, so a sum that would leave the range stops at its end instead of wrapping.
std::int32_t add(std::int32_t a, std::int32_t b)
{
    std::int32_t sum;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<std::int32_t>::max() : std::numeric_limits<std::int32_t>::min();
    return sum;
}

} // namespace

std::vector<DateCaseValue> makeDateCaseValues(const std::vector<store::AreaAgeDateCases> &records,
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
            windowSum = add(windowSum, row.cases);
        const std::int32_t lastWeekCases = add(windowSum, currentSum);
        // The sum above may cover six earlier rows; only then is the oldest dropped, so the
        // next row again sees six.
        if (window.size() > 5)
            window.pop_front();
        std::optional<double> rate;
        if (population > 0)
            rate = static_cast<double>(lastWeekCases) / populationValue * 100000.0;
        DateCaseValue row{currentSum, lastWeekCases, rate, *currentDate};
        window.push_back(row);
        out.push_back(std::move(row));
    };

    for (const auto &record : records) {
        if (!currentDate) {
            currentDate = &record.date;
            currentSum = record.cases;
        } else if (record.date == *currentDate) {
            currentSum = add(currentSum, record.cases);
        } else {
            close();
            currentDate = &record.date;
            currentSum = record.cases;
        }
    }
    if (currentDate)
        close();
    return out;
}

CasesSince makeCasesSince(const std::vector<DateCaseValue> &values, std::int64_t population)
{
    CasesSince since;
    // Dates are yyyy-MM-dd, so their text order is their order in time.
    for (const auto &row : values) {
        since.casesMar2020 = add(since.casesMar2020, row.cases);
        if (row.date >= kJune2021Date)
            since.casesJun2021 = add(since.casesJun2021, row.cases);
    }
    if (population > 0) {
        const double divisor = static_cast<double>(population);
        since.proportionMar2020 = since.casesMar2020 / divisor;
        since.proportionJun2021 = since.casesJun2021 / divisor;
    }
    return since;
}

} // namespace tessaly::series
