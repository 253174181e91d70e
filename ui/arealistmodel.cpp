#include "ui/arealistmodel.h"

#include "ui/numberformat.h"

namespace tessaly::ui {

QString rateText(const std::optional<double> &rate)
{
    if (!rate)
        return QStringLiteral("-");
    return wholeNumberFormat().text(*rate);
}

QString growthText(const std::optional<double> &growth)
{
    const QString number = growth ? wholeNumberFormat().text(*growth * 100.0) : QStringLiteral("-");
    return number + QLatin1Char('%');
}

AreaListModel::AreaListModel(QObject *parent) : KeyedListModel(parent) {}

void AreaListModel::setAreas(std::vector<stats::Area> areas)
{
    m_areas = std::move(areas);
    // New results arrive often while an import runs; they take their places at once.
    refresh(Reorder::Layout);
}

void AreaListModel::setSortOrder(SortOrder order)
{
    if (order == m_order)
        return;
    m_order = order;
    // A new sort order moves each row, so the view can animate it to its new place.
    refresh(Reorder::Moves);
}

void AreaListModel::refresh(Reorder reorder)
{
    replaceRows(m_rows, sortedAreas(m_areas, m_order), [](const stats::Area &area) -> const std::string & { return area.id; },
                reorder);
}

int AreaListModel::rowOfName(const QString &name) const
{
    const std::string wanted = name.toStdString();
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].name == wanted)
            return int(i);
    }
    return -1;
}

int AreaListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant AreaListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const stats::Area &area = m_rows[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return QString::fromStdString(area.name);
    case AreaIdRole:
        return QString::fromStdString(area.id);
    case RateTextRole:
        return rateText(area.lastWeekCaseRate);
    case GrowthTextRole:
        return growthText(area.lastWeekCaseGrowth);
    default:
        return {};
    }
}

QHash<int, QByteArray> AreaListModel::roleNames() const
{
    return {{NameRole, "name"}, {AreaIdRole, "areaId"}, {RateTextRole, "rateText"}, {GrowthTextRole, "growthText"}};
}

} // namespace tessaly::ui
