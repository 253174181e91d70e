// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ages/ageoptions.h"
#include "series/comparison.h"
#include "ui/comparechart.h"
#include "ui/keyedlistmodel.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <string>
#include <vector>

namespace tessaly::series {
class ComparisonUseCase;
}

namespace tessaly::ui {

class AppServices;

// The compared areas as the legend and the table show them, one row per area in the order
// chosen, keyed by code; `line` is the row's line (and colour) on the chart.
class ComparedAreasModel : public KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The compared areas belong to their screen")

public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        AreaIdRole,
        LineRole,
        RateTextRole,
        GrowthTextRole,
        JuneCasesRole,
        JuneShareRole,
        HasRatesRole
    };
    Q_ENUM(Role)

    explicit ComparedAreasModel(QObject *parent = nullptr);

    void setAreas(std::vector<series::ComparedArea> areas);
    const std::vector<series::ComparedArea> &areas() const { return m_areas; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    std::vector<series::ComparedArea> m_areas;
};

// The state behind the compare screen: the comparison of the areas checked on the list for the
// age bands of the list screen's AgeOptions, which this screen can change too, read on the
// database worker and followed through later imports. Lives on the main thread.
class CompareController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QStringList areaCodes READ areaCodes WRITE setAreaCodes NOTIFY areaCodesChanged)
    Q_PROPERTY(tessaly::ages::AgeOptions *ageOptions READ ageOptions WRITE setAgeOptions NOTIFY ageOptionsChanged)
    Q_PROPERTY(tessaly::ui::CompareSeries series READ series NOTIFY comparisonChanged)
    Q_PROPERTY(tessaly::ui::ComparedAreasModel *areas READ areas CONSTANT)
    // Why there is nothing to compare (an area the store does not hold, too many areas); empty
    // while the comparison stands.
    Q_PROPERTY(QString errorText READ errorText NOTIFY comparisonChanged)
    // True once the first comparison (or error) has been published.
    Q_PROPERTY(bool ready READ ready NOTIFY comparisonChanged)

public:
    // For QML: `areaCodes` and `ageOptions` are set as properties; its engine's AppServices is used.
    explicit CompareController(QObject *parent = nullptr);
    CompareController(AppServices &services, QStringList areaCodes, ages::AgeOptions &ageOptions,
                      QObject *parent = nullptr);
    ~CompareController() override;

    QStringList areaCodes() const { return m_areaCodes; }
    void setAreaCodes(const QStringList &codes);
    ages::AgeOptions *ageOptions() const { return m_ageOptions; }
    void setAgeOptions(ages::AgeOptions *options);
    CompareSeries series() const { return m_series; }
    ComparedAreasModel *areas() const { return m_areas; }
    QString errorText() const;
    bool ready() const { return m_ready; }

    // The published comparison, absent before the first and after an error.
    const std::optional<series::Comparison> &comparison() const;
    // The shown series of every area, as tessaly-export --compare writes them.
    std::string csv() const;

    // Writes csv() to `file`; empty on success, else what failed and why.
    Q_INVOKABLE QString exportCsv(const QUrl &file) const;
    // A file for the export in the user's documents folder, named after the compared codes.
    Q_INVOKABLE QUrl suggestedExportFile() const;
    // Puts table row `row` on the clipboard under a line of the column headings, fields
    // separated by tabs, and returns the text; empty for a row that does not exist.
    Q_INVOKABLE QString copyRow(int row) const;
    // The same for chart day `index`: the date and each area's rate, under the areas' names.
    Q_INVOKABLE QString copyDay(int index) const;

    // The screen became the active page: reads the comparison and follows the age choice.
    Q_INVOKABLE void activate();

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void areaCodesChanged();
    void ageOptionsChanged();
    void comparisonChanged();

private:
    void start(AppServices &services);
    void query();
    void showComparison();

    QStringList m_areaCodes;
    QPointer<ages::AgeOptions> m_ageOptions;
    std::vector<std::string> m_ages;
    bool m_active = false;
    bool m_ready = false;
    CompareSeries m_series;
    ComparedAreasModel *m_areas = nullptr;
    std::unique_ptr<series::ComparisonUseCase> m_useCase;
    QMetaObject::Connection m_agesConnection;
};

} // namespace tessaly::ui
