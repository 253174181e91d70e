// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QAbstractListModel>
#include <QStringList>

#include <string>
#include <string_view>
#include <vector>

namespace tessaly::ages {

// One age band and whether it counts in the figures. Identified by `age`.
struct AgeOption {
    std::string age;
    bool isEnabled = false;

    friend bool operator==(const AgeOption &, const AgeOption &) = default;
};

using AgeOptionList = std::vector<AgeOption>;

// The nineteen band texts in order, "00_04" to "90+", exactly as the stored records write them.
const std::vector<std::string> &ageBands();
// True when `age` is one of ageBands().
bool isAgeBand(std::string_view age);
// Every band in order, only "10_14" enabled.
const AgeOptionList &defaultOptions();
// The `age` of every enabled option, in list order.
std::vector<std::string> enabledAges(const AgeOptionList &options);
// The label of the age chooser: the enabled bands joined with ", ", in band order, or
// "No ages selected" when none is enabled.
// How a band is shown to people: "00_04" reads "0–4", "90+" stays. Stored records, exports and
// files keep the codes.
QString bandLabel(std::string_view age);

QString summaryText(const AgeOptionList &options);

// The user's choice of age bands: the nineteen bands in fixed order, each with an enabled flag.
// Lives on the main thread. It is also a list model for a grid of toggles: one row per band with
// the roles `age` (text) and `isEnabled` (settable through setData). Every assignment of the list,
// whole or one flag, first emits optionsAboutToChange(newList) (the change stream; the stored list
// still holds the old value then), then stores it and emits optionsChanged().
class AgeOptions : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(QStringList enabledAges READ enabledAgesList NOTIFY optionsChanged)
    Q_PROPERTY(int count READ count CONSTANT)
    // summaryText() of the current list.
    Q_PROPERTY(QString summary READ summary NOTIFY optionsChanged)

public:
    enum Role { AgeRole = Qt::UserRole + 1, IsEnabledRole, LabelRole };
    Q_ENUM(Role)

    explicit AgeOptions(QObject *parent = nullptr);

    const AgeOptionList &options() const { return m_options; }
    // Assigns the whole list. Only the flags may differ from the fixed bands: a list with other
    // ages or another order is refused (returns false, nothing announced).
    bool setOptions(const AgeOptionList &options);
    // Assigns one option's flag; out-of-range indexes are ignored (returns false).
    Q_INVOKABLE bool setEnabled(int index, bool enabled);
    Q_INVOKABLE bool toggle(int index);

    std::vector<std::string> enabledAges() const { return ages::enabledAges(m_options); }
    QStringList enabledAgesList() const;
    int count() const { return int(m_options.size()); }
    QString summary() const { return summaryText(m_options); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    // The will-change signal and the change stream: carries the list about to be stored.
    void optionsAboutToChange(const tessaly::ages::AgeOptionList &newOptions);
    // Sent after the new list is stored.
    void optionsChanged();

private:
    void assign(AgeOptionList options);

    AgeOptionList m_options;
};

} // namespace tessaly::ages
