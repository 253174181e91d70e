// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ages/ageoptions.h"

#include <QCoreApplication>

#include <algorithm>

namespace tessaly::ages {

// Keeps the fixed table of age bands and a list model that switches them on and off. The free
// functions work from that table or from a list passed in, and the model starts from
// defaultOptions(). Both setOptions() and setEnabled(), the latter also serving toggle() and
// setData(), end in assign(), which replaces the list and emits the signals. Bands keep their
// number and order, so a row number is also the index into the list and no row is inserted or
// removed.
const std::vector<std::string> &ageBands()
{
    static const std::vector<std::string> bands = {
        "00_04", "05_09", "10_14", "15_19", "20_24", "25_29", "30_34", "35_39", "40_44", "45_49",
        "50_54", "55_59", "60_64", "65_69", "70_74", "75_79", "80_84", "85_89", "90+",
    };
    return bands;
}

// Compares whole codes, so "5_9" is not a band although "05_09" is.
bool isAgeBand(std::string_view age)
{
    const auto &bands = ageBands();
    return std::find(bands.begin(), bands.end(), age) != bands.end();
}

const AgeOptionList &defaultOptions()
{
    static const AgeOptionList options = [] {
        AgeOptionList list;
        for (const auto &age : ageBands())
            list.push_back({age, age == "10_14"});
        return list;
    }();
    return options;
}

std::vector<std::string> enabledAges(const AgeOptionList &options)
{
    std::vector<std::string> ages;
    for (const auto &option : options)
        if (option.isEnabled)
            ages.push_back(option.age);
    return ages;
}

QString bandLabel(std::string_view age)
{
    const QString code = QString::fromUtf8(age.data(), qsizetype(age.size()));
    const qsizetype split = code.indexOf(QLatin1Char('_'));
    // An index of -1 means no underscore, as in "90+"; 0 or the last position would leave one side
    // empty. Such codes are shown unchanged.
    if (split <= 0 || split == code.size() - 1)
        return code;
    bool lowOk = false;
    bool highOk = false;
    const int low = code.left(split).toInt(&lowOk);
    const int high = code.mid(split + 1).toInt(&highOk);
    if (!lowOk || !highOk)
        return code;
    // Going through int drops the leading zeros: "05_09" splits at 2 into 5 and 9 and reads "5–9".
    return QStringLiteral("%1\u2013%2").arg(low).arg(high);
}

QString summaryText(const AgeOptionList &options)
{
    QStringList enabled;
    for (const auto &age : enabledAges(options))
        enabled << bandLabel(age);
    if (enabled.isEmpty())
        return QCoreApplication::translate("AgeSummary", "No ages selected");
    return enabled.join(QStringLiteral(", "));
}

AgeOptions::AgeOptions(QObject *parent) : QAbstractListModel(parent), m_options(defaultOptions()) {}

bool AgeOptions::setOptions(const AgeOptionList &options)
{
    const auto &bands = ageBands();
    // Given both ends of both ranges, std::equal also compares the lengths, so a shorter or longer
    // list is refused. assign() relies on this when it indexes the old and new lists with the same
    // i.
    const bool sameBands =
        std::equal(options.begin(), options.end(), bands.begin(), bands.end(),
                   [](const AgeOption &option, const std::string &age) { return option.age == age; });
    if (!sameBands)
        return false;
    assign(options);
    return true;
}

bool AgeOptions::setEnabled(int index, bool enabled)
{
    if (index < 0 || index >= count())
        return false;
    // The flag is changed in a copy, because listeners to optionsAboutToChange() must still find
    // the old value in m_options.
    AgeOptionList next = m_options;
    next[size_t(index)].isEnabled = enabled;
    assign(std::move(next));
    return true;
}

bool AgeOptions::toggle(int index)
{
    if (index < 0 || index >= count())
        return false;
    return setEnabled(index, !m_options[size_t(index)].isEnabled);
}

void AgeOptions::assign(AgeOptionList options)
{
    // Listeners are told before the list is stored, so they must use the list they are given.
    Q_EMIT optionsAboutToChange(options);
    // The old list is kept to find the rows whose flag really differs, and views refresh just
    // those. Assigning an equal list therefore emits no dataChanged(), but still both list
    // signals.
    const AgeOptionList old = std::exchange(m_options, std::move(options));
    for (size_t i = 0; i < m_options.size(); ++i) {
        if (old[i].isEnabled != m_options[i].isEnabled) {
            const QModelIndex changed = index(int(i));
            Q_EMIT dataChanged(changed, changed, {IsEnabledRole});
        }
    }
    Q_EMIT optionsChanged();
}

QStringList AgeOptions::enabledAgesList() const
{
    QStringList list;
    for (const auto &age : enabledAges())
        list << QString::fromStdString(age);
    return list;
}

int AgeOptions::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent is one of the rows, and rows have no children.
    return parent.isValid() ? 0 : count();
}

QVariant AgeOptions::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const AgeOption &option = m_options[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case AgeRole:
        return QString::fromStdString(option.age);
    case Qt::CheckStateRole:
        return option.isEnabled ? Qt::Checked : Qt::Unchecked;
    case IsEnabledRole:
        return option.isEnabled;
    case LabelRole:
        return bandLabel(option.age);
    default:
        return {};
    }
}

bool AgeOptions::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    if (role == IsEnabledRole || role == Qt::EditRole)
        return setEnabled(index.row(), value.toBool());
    // The value arrives as a Qt::CheckState, so only Checked switches the band on;
    // PartiallyChecked, which toBool() would read as true, switches it off.
    if (role == Qt::CheckStateRole)
        return setEnabled(index.row(), value.toInt() == Qt::Checked);
    return false;
}

Qt::ItemFlags AgeOptions::flags(const QModelIndex &index) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren;
}

QHash<int, QByteArray> AgeOptions::roleNames() const
{
    // Replaces the base class's names, so QML delegates see these three; the display and
    // check-state roles are still answered by data() when asked for by number.
    return {{AgeRole, "age"}, {IsEnabledRole, "isEnabled"}, {LabelRole, "label"}};
}

} // namespace tessaly::ages
