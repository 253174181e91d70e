#include "pageimport.h"

#include "casesparser.h"
#include "errors.h"
#include "http.h"
#include "store/context.h"

#include <algorithm>

namespace tessaly::importer {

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

PageResult importPage(HttpClient &http, const std::string &url, const PageContext &page)
{
    PageState state;
    LineBatch pending;
    std::size_t count = 0;
    bool headerExpected = true;
    http.getLines(url, [&](std::string_view line) {
        if (headerExpected) {
            if (line != casesHeader)
                throw DataUpdateError::unexpectedColumnHeaders();
            headerExpected = false;
            return;
        }
        pending.append(line);
        ++count;
        if (count % casesBatchSize == 0) {
            insertBatch(pending, page, state);
            page.log(std::to_string(count));
            pending.clear();
        }
    });
    insertBatch(pending, page, state);
    page.log("Cases insert complete: " + std::to_string(count) + " case numbers");

    store::Context &context = page.context;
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
            page.log("Batch insert result: " + result.description());
            context.save();
        });
    }
    page.resetViews();
    page.log("Data import complete. Count: " + std::to_string(count));
    return {count > 0, state.newestDate};
}

void insertBatch(const LineBatch &lines, const PageContext &page, PageState &state)
{
    std::vector<CasesStruct> values;
    values.reserve(lines.size() * 24);
    for (std::size_t i = 0; i < lines.size(); ++i)
        parseCasesLine(lines[i], values);
    if (!state.newestDate && !values.empty())
        state.newestDate = values.front().date;

    store::Context &context = page.context;
    context.perform([&] {
        // Names and area codes in list order. The values of one row share their area, so the map
        // is looked up and the code reported once per run of them.
        const CasesStruct *previous = nullptr;
        for (const CasesStruct &value : values) {
            if (!previous || previous->areaCode != value.areaCode || previous->areaName != value.areaName)
                state.areaNames[value.areaCode] = value.areaName;
            if (!previous || previous->areaCode != value.areaCode)
                page.areaCodeInserted(value.areaCode);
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
        page.log("Batch insert result: " + result.description());
        context.save();
    });
}

} // namespace tessaly::importer
