// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "csvexport/exportcsv.h"
#include "series/ageheatmap.h"
#include "series/comparison.h"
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
// The header line and one line per week and band: newest week first, bands in the map's order
// within a week; the rate empty where the band has no positive population.
void writeAgeHeatMap(std::ostream &out, const series::AgeHeatMap &map);
// The header line and, for each area in order, one line per row of its series, oldest first.
void writeComparison(std::ostream &out, const series::Comparison &comparison);

// Writes the date series of `options.area` in `options.ages`, then its cases-since figures, as
// the details screen's DateUseCase computes them. Returns the exit status: 0 on success, 1 when
// reading the store fails, 2 for an unknown area.
int exportSeries(store::Container &container, const ExportOptions &options, std::ostream &out, std::ostream &err);

// Writes the weekly cases and rates of `options.area` in every age band. Exit status as for
// exportSeries().
int exportAgeHeatMap(store::Container &container, const ExportOptions &options, std::ostream &out, std::ostream &err);

// Writes the date series of each area of `options.compare` in `options.ages`. Exit status as for
// exportSeries(), 2 also for a bad list of areas.
int exportComparison(store::Container &container, const ExportOptions &options, std::ostream &out, std::ostream &err);

// Writes writeWeek() for options.weekEnding and options.ages. Returns 0, or 1 when reading the store
// or writing fails.
int exportWeek(store::Container &container, const ExportOptions &options, std::ostream &out, std::ostream &err);

} // namespace tessaly::exporter
