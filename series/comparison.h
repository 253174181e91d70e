// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "series/dateseries.h"
#include "stats/area.h"

#include <cstddef>
#include <optional>
#include <stop_token>
#include <string>
#include <variant>
#include <vector>

namespace tessaly::store {
class Context;
}

namespace tessaly::series {

// How many areas one comparison holds at most.
inline constexpr std::size_t kMaxComparedAreas = 5;

// One area of a comparison, with the figures the other screens show for it on its own.
struct ComparedArea {
    // Name, code and populations as stored; rate and growth as the area list computes them for
    // the bands (absent without bands, without rows, or, for the rate, without a positive
    // population of the bands).
    stats::Area area;
    // The details screen's series of this area alone: per date, the seven-row sum and its rate
    // per 100,000 of the bands' population (no rates when a band has no population record).
    std::vector<DateCaseValue> series;
    // The details screen's cases-since figures; absent without bands, as there.
    std::optional<CasesSince> casesSince;

    friend bool operator==(const ComparedArea &, const ComparedArea &) = default;
};

struct Comparison {
    std::vector<std::string> ages;   // the bands compared, as given
    std::vector<ComparedArea> areas; // in the order of the codes asked for

    friend bool operator==(const Comparison &, const Comparison &) = default;
};

// Why a comparison could not be made; `areaCode` names the code at fault, if one is.
struct ComparisonError {
    enum class Kind {
        NoAreas,      // no code given
        TooManyAreas, // more than kMaxComparedAreas codes
        RepeatedArea, // a code given twice
        UnknownArea,  // the store has neither a name nor a population for a code
    };
    Kind kind;
    std::string areaCode;

    friend bool operator==(const ComparisonError &, const ComparisonError &) = default;
};

// Checks the list of codes without reading the store: some, at most kMaxComparedAreas, no repeats.
std::optional<ComparisonError> checkComparedCodes(const std::vector<std::string> &areaCodes);

// The figures of `area` for `ages` (in band order), computed by the details screen's series and
// the area list's rates from the area's rows. Throws store::StoreError when a fetch fails.
ComparedArea compareArea(store::Context &context, stats::Area area, const std::vector<std::string> &ages);

// The comparison of `areaCodes` for `ages` (in band order), read in one committed state of the
// store. Returns nothing when `stop` is requested before it is done. Throws store::StoreError when
// a fetch fails.
std::optional<std::variant<Comparison, ComparisonError>> readComparison(store::Context &context,
                                                                        const std::vector<std::string> &areaCodes,
                                                                        const std::vector<std::string> &ages,
                                                                        std::stop_token stop = {});

} // namespace tessaly::series
