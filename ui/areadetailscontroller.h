// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ages/ageoptions.h"
#include "series/dateseries.h"
#include "ui/ageheatmapchart.h"
#include "ui/areavalue.h"
#include "ui/daterowsmodel.h"
#include "ui/serieschart.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace tessaly::series {
class AgeHeatMapUseCase;
class DateUseCase;
} // namespace tessaly::series

namespace tessaly::store {
class RequestChannel;
}

namespace tessaly::ui {

class AppServices;

// The state behind the area details screen: one area's date series for the age bands of the
// list screen's AgeOptions, which this screen can change too. Lives on the main thread.
class AreaDetailsController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(tessaly::ui::AreaValue area READ area WRITE setArea NOTIFY areaChanged)
    Q_PROPERTY(tessaly::ages::AgeOptions *ageOptions READ ageOptions WRITE setAgeOptions NOTIFY ageOptionsChanged)
    // The code of the area to show. Set without `area`, the area is read from the store.
    Q_PROPERTY(QString areaCode READ areaCode WRITE setAreaCode NOTIFY areaChanged)
    Q_PROPERTY(QString title READ title NOTIFY areaChanged)
    // Why there is nothing to show: no area has the code, or it could not be read; else empty.
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(QString totalCases READ totalCases NOTIFY casesSinceChanged)
    Q_PROPERTY(QString totalShare READ totalShare NOTIFY casesSinceChanged)
    Q_PROPERTY(QString juneCases READ juneCases NOTIFY casesSinceChanged)
    Q_PROPERTY(QString juneShare READ juneShare NOTIFY casesSinceChanged)
    Q_PROPERTY(tessaly::ui::DateRowsModel *rows READ rows CONSTANT)
    Q_PROPERTY(tessaly::ui::ChartSeries chartSeries READ chartSeries NOTIFY chartSeriesChanged)
    Q_PROPERTY(tessaly::ui::HeatMapValue heatMap READ heatMap NOTIFY heatMapChanged)
    // The age bands chosen for the series, which the heat map marks.
    Q_PROPERTY(QStringList selectedAges READ selectedAges NOTIFY selectedAgesChanged)

public:
    // For QML: `area` or `areaCode`, and `ageOptions`, are set as properties; its engine's AppServices is used.
    explicit AreaDetailsController(QObject *parent = nullptr);
    AreaDetailsController(AppServices &services, stats::Area area, ages::AgeOptions &ageOptions,
                          QObject *parent = nullptr);
    ~AreaDetailsController() override;

    AreaValue area() const { return m_area; }
    void setArea(const AreaValue &area);
    ages::AgeOptions *ageOptions() const { return m_ageOptions; }
    void setAgeOptions(ages::AgeOptions *options);

    QString areaCode() const { return m_area.valid ? m_area.areaId() : m_areaCode; }
    void setAreaCode(const QString &code);
    // The area's name; its code while the name is not known.
    QString title() const { return m_area.valid ? m_area.name() : m_areaCode; }
    QString errorText() const { return m_errorText; }
    QString totalCases() const;
    QString totalShare() const;
    QString juneCases() const;
    QString juneShare() const;
    DateRowsModel *rows() const { return m_rows; }
    // The series for the chart, oldest day first.
    ChartSeries chartSeries() const { return m_chartSeries; }
    // The area's weekly rates of every band, newest week first.
    HeatMapValue heatMap() const { return m_heatMap; }
    QStringList selectedAges() const;

    // The area's series and cases-since figures for the chosen bands, as tessaly-export --area
    // writes them.
    std::string csv() const;
    // Writes csv() to `file`; returns an empty text, or what failed.
    Q_INVOKABLE QString exportCsv(const QUrl &file) const;
    // The file the save dialog offers, named after the area.
    Q_INVOKABLE QUrl suggestedExportFile() const;
    // The day `index` of the chart series (oldest first) as text: date, cases, seven-day cases
    // and rate, tab-separated as the table shows them; also put on the clipboard.
    Q_INVOKABLE QString copyDay(int index) const;

    // The screen became the active page: shows the area and follows the age choice.
    Q_INVOKABLE void activate();

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void areaChanged();
    void ageOptionsChanged();
    void selectedAgesChanged();
    void casesSinceChanged();
    void chartSeriesChanged();
    void heatMapChanged();
    void errorTextChanged();

private:
    void start(AppServices &services);
    void lookUpArea();
    void setErrorText(const QString &text);
    void showSeries(const std::vector<series::DateCaseValue> &series);
    std::optional<series::CasesSince> casesSince() const;

    AppServices *m_services = nullptr;
    AreaValue m_area;
    // The code asked for while its area is being read, or when there is none.
    QString m_areaCode;
    QString m_errorText;
    bool m_active = false;
    QPointer<ages::AgeOptions> m_ageOptions;
    QMetaObject::Connection m_selectedAgesConnection;
    DateRowsModel *m_rows = nullptr;
    std::shared_ptr<store::RequestChannel> m_lookups;
    ChartSeries m_chartSeries;
    std::unique_ptr<series::DateUseCase> m_datesUseCase;
    HeatMapValue m_heatMap;
    std::unique_ptr<series::AgeHeatMapUseCase> m_heatMapUseCase;
    QMetaObject::Connection m_agesConnection;
};

} // namespace tessaly::ui
