#pragma once

#include "csvexport/exportcsv.h"
#include "series/dateseries.h"
#include "stats/area.h"
#include "store/container.h"

#include <optional>
#include <ostream>
#include <string>

namespace tessaly::exporter {

// The header line and one line per row, oldest first: date, cases, seven-row sum, rate (empty when
// absent, as it is without a positive population; "NaN" for a value that is not a number).
void writeSeries(std::ostream &out, const series::DateSeries &model);
// One line per cases-since figure, a share empty when absent; only the header when there are none.
void writeCasesSince(std::ostream &out, const std::optional<series::CasesSince> &casesSince);

// The series document, as the tool's --area and the details screen's "Export CSV…" write it:
// writeSeries(), a blank line, then writeCasesSince().
void writeAreaSeries(std::ostream &out, const series::DateSeries &model,
                     const std::optional<series::CasesSince> &casesSince);

// The area `areaCode` with its name and populations as stored; absent when the store knows
// neither a name nor a population for it.
std::optional<stats::Area> loadArea(store::Context &context, const std::string &areaCode);

// Writes the date series of `options.area` in `options.ages`, then its cases-since figures, as
// the details screen's DateUseCase computes them. Returns the exit status: 0 on success, 1 when
// reading the store fails, 2 for an unknown area.
int exportSeries(store::Container &container, const ExportOptions &options, std::ostream &out, std::ostream &err);

} // namespace tessaly::exporter
