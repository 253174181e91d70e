#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tessaly::stats {

// One area as the list shows it. Identified by `id` (the area code).
struct Area {
    std::string name;
    std::string id;
    // Population per age band label, one entry per stored population record of the area.
    std::map<std::string, std::int32_t> populationsForAges;
    // Cases over the newest seven days of data per 100,000 people of the selected bands.
    std::optional<double> lastWeekCaseRate;
    // Change of the newest week's cases against the week before, as a fraction; +infinity when
    // the earlier week had no cases and the newer one has some.
    std::optional<double> lastWeekCaseGrowth;

    // The summed population of `ages` (0 for none). Absent when a band has no entry in
    // populationsForAges or the sum leaves the 32-bit range.
    std::optional<std::int32_t> population(const std::vector<std::string> &ages) const;

    friend bool operator==(const Area &, const Area &) = default;
};

} // namespace tessaly::stats
