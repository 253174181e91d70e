// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessaly::stats {

// Population per age band label, kept sorted by label in one block of memory: a list of a few
// hundred areas is copied and freed as a few hundred allocations, not thousands of tree nodes.
class PopulationMap {
public:
    using value_type = std::pair<std::string, std::int32_t>;
    using const_iterator = std::vector<value_type>::const_iterator;

    PopulationMap() = default;
    PopulationMap(std::initializer_list<value_type> entries)
    {
        for (const auto &[age, population] : entries)
            (*this)[age] = population;
    }
    // From a tree map, which is already in label order.
    PopulationMap(const std::map<std::string, std::int32_t> &entries) : m_entries(entries.begin(), entries.end()) {}

    // The entry of `age`, made with population 0 when there is none.
    std::int32_t &operator[](const std::string &age)
    {
        auto it = lowerBound(age);
        if (it == m_entries.end() || it->first != age)
            it = m_entries.insert(it, {age, 0});
        return it->second;
    }
    const_iterator find(std::string_view age) const
    {
        auto it = std::lower_bound(m_entries.begin(), m_entries.end(), age,
                                   [](const value_type &e, std::string_view a) { return e.first < a; });
        return it != m_entries.end() && it->first == age ? it : m_entries.end();
    }
    bool contains(std::string_view age) const { return find(age) != end(); }
    // Throws std::out_of_range when `age` has no entry.
    std::int32_t at(std::string_view age) const
    {
        const auto it = find(age);
        if (it == end())
            throw std::out_of_range("no population for age band " + std::string(age));
        return it->second;
    }

    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }
    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    void reserve(std::size_t n) { m_entries.reserve(n); }

    friend bool operator==(const PopulationMap &, const PopulationMap &) = default;

private:
    std::vector<value_type>::iterator lowerBound(std::string_view age)
    {
        return std::lower_bound(m_entries.begin(), m_entries.end(), age,
                                [](const value_type &e, std::string_view a) { return e.first < a; });
    }
    std::vector<value_type> m_entries;
};

// One area as the list shows it. Identified by `id` (the area code).
struct Area {
    std::string name;
    std::string id;
    // Population per age band label, one entry per stored population record of the area.
    PopulationMap populationsForAges;
    // Cases over the newest seven days of data per 100,000 people of the selected bands.
    std::optional<double> lastWeekCaseRate;
    // Change of the newest week's cases against the week before, as a fraction; +infinity when
    // the earlier week had no cases and the newer one has some.
    std::optional<double> lastWeekCaseGrowth;
    // The seven-day rate per 100,000 of the selected bands on each of the last eight weeks' days
    // of data, oldest first (see rateTrend()); empty until computed.
    std::vector<float> rateTrend;

    // The summed population of `ages` (0 for none), a 64-bit sum. Absent when a band has no entry
    // in populationsForAges.
    std::optional<std::int64_t> population(const std::vector<std::string> &ages) const;

    friend bool operator==(const Area &, const Area &) = default;
};

} // namespace tessaly::stats
