// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "stats/area.h"
#include "store/container.h"
#include "store/context.h"
#include "support/testsupport.h"

#include <QDate>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tessaly::test {

// A fresh store in a temporary folder, filled record by record through the store's own writes.
class StatsStore {
public:
    StatsStore() : m_container(store::Container::open(m_dir.file())) {}

    // Returns a reference to the fixture's own pointer; copy it to share ownership of the
    // container beyond the fixture's life.
    const std::shared_ptr<store::Container> &container() const { return m_container; }
    std::filesystem::path file() const { return m_container->path(); }

    void name(const std::string &code, const std::string &areaName)
    {
        write(std::vector<store::AreaCodeName>{{code, areaName}});
    }
    // Writes one record per age group. The map guarantees that an age occurs once per call.
    void populations(const std::string &code, const std::map<std::string, std::int32_t> &byAge)
    {
        std::vector<store::AreaAgeDemographics> records;
        for (const auto &[age, population] : byAge)
            records.push_back({age, code, population});
        write(records);
    }
    // One row per day for `age`, newest first: cases[0] on `newest`, cases[1] the day before, ...
    void cases(const std::string &code, const std::string &age, const std::vector<std::int32_t> &newestFirst,
               const std::string &newest = "2021-11-30")
    {
        // The date must be in ISO form, as any other text parses to an invalid QDate.
        const QDate day = QDate::fromString(QString::fromStdString(newest), Qt::ISODate);
        std::vector<store::AreaAgeDateCases> records;
        // The index becomes signed before it is negated, so the offsets count backwards: with the
        // default date, index 2 is stored under 2021-11-28.
        for (size_t i = 0; i < newestFirst.size(); ++i)
            records.push_back({age, code, newestFirst[i], dateText(day.addDays(-qint64(i)))});
        write(records);
    }
    static std::string dateText(const QDate &date) { return date.toString(Qt::ISODate).toStdString(); }

    // Hands the records over one at a time: the inner callback fills the record it is given and
    // returns true, or returns false once the vector is used up, at the first call if it is empty.
    // Both lambdas capture locals by reference, so they must not be called after this method
    // returns.
    template <typename T> void write(const std::vector<T> &records)
    {
        auto context = m_container->newBackgroundContext();
        size_t next = 0;
        context->run([&] {
            return context->batchInsert<T>([&](T &record) {
                if (next == records.size())
                    return false;
                record = records[next++];
                return true;
            });
        });
    }

private:
    // Must stay declared before the container: members are built in this order and destroyed in
    // reverse, so the folder exists before the store opens and outlasts this pointer to it.
    TempStoreDir m_dir;
    std::shared_ptr<store::Container> m_container;
};

// The names of `areas`, in list order.
inline std::vector<std::string> namesOf(const std::vector<stats::Area> &areas)
{
    std::vector<std::string> names;
    for (const auto &area : areas)
        names.push_back(area.name);
    return names;
}

} // namespace tessaly::test
