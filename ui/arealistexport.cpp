// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/arealistexport.h"

#include "ages/ageoptions.h"
#include "csvexport/exportcsv.h"
#include "stats/searchusecase.h"
#include "ui/arealistcontroller.h"
#include "ui/exportfile.h"
#include "ui/numberformat.h"

#include <sstream>

namespace tessaly::ui {

// Turns what the list screen shows into text, as CSV for the whole list or as a header and values
// for one row. Nothing is kept between calls: rows, statistics, ages and date are read from the
// list controller each time, so the controller, held by reference, must outlive this object. A
// controller that has no search yet still gives its rows, with the search's own figures left out.
AreaListExport::AreaListExport(const AreaListController &list, QObject *parent) : QObject(parent), m_list(list) {}

std::string AreaListExport::csv() const
{
    std::ostringstream out;
    const stats::SearchUseCase *search = m_list.searchUseCase();
    exporter::writeAreaList(out, m_list.areas()->rows(), search ? search->growthStats() : std::nullopt);
    return out.str();
}

QString AreaListExport::exportCsv(const QUrl &file) const
{
    return saveTextFile(file, csv());
}

QUrl AreaListExport::suggestedExportFile() const
{
    return ui::suggestedExportFile(QStringLiteral("areas-") + m_list.title());
}

QString AreaListExport::copyRow(int row) const
{
    const AreaListModel &rows = *m_list.areas();
    // Keeps -1 from reaching the unsigned cast below, where it would become a huge index.
    if (row < 0 || row >= rows.rowCount())
        return {};
    const stats::Area &area = rows.rows()[std::size_t(row)];
    const stats::SearchUseCase *search = m_list.searchUseCase();
    QStringList ages;
    if (search)
        for (const std::string &age : search->ages())
            ages.append(ages::bandLabel(age));
    QString lastDate = search ? search->lastDateText() : QString();
    // As the list shows what is not known.
    if (lastDate.isEmpty())
        lastDate = QStringLiteral("-");
    if (ages.isEmpty())
        ages.append(QStringLiteral("-"));
    // Headers and values pair up by position, six of each, so a new column goes into both lists at
    // the same place.
    return copyRowWithHeader({tr("Area"), tr("Code"), tr("Ages"), tr("Week to"), tr("Last week cases / 100,000"),
                              tr("%age growth in last week")},
                             {QString::fromStdString(area.name), QString::fromStdString(area.id),
                              ages.join(QStringLiteral(", ")), lastDate, rateText(area.lastWeekCaseRate),
                              growthText(area.lastWeekCaseGrowth)});
}

} // namespace tessaly::ui
