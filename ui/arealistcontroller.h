// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ages/ageoptions.h"
#include "stats/sortorder.h"
#include "ui/arealistexport.h"
#include "ui/arealistmodel.h"
#include "ui/checkedareas.h"
#include "ui/statstexts.h"
#include "ui/updatestatus.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace tessaly::stats {
class SearchUseCase;
}

namespace tessaly::ui {

class AppServices;

// The state behind the area list screen: its search and age choice and the sort order, with the
// parts QML binds to on their own: the checked areas, the case-data update and the export.
// Lives on the main thread. Created by QML, taking the AppServices of its engine, or by C++ with explicit services; the
// search and the age choice it shows are the services' own.
class AreaListController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(tessaly::ui::AreaListModel *areas READ areas CONSTANT)
    Q_PROPERTY(tessaly::ages::AgeOptions *ageOptions READ ageOptions NOTIFY ageOptionsChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(QString statsHeading READ statsHeading NOTIFY statsHeadingChanged)
    Q_PROPERTY(QString searchString READ searchString WRITE setSearchString NOTIFY searchStringChanged)
    Q_PROPERTY(tessaly::ui::StatsTexts growthStats READ growthStats NOTIFY growthStatsChanged)
    // Why the growth statistics say nothing (no case data, no band chosen, no area found); empty
    // while they describe listed areas.
    Q_PROPERTY(QString statsNote READ statsNote NOTIFY statsNoteChanged)
    // The areas checked for comparison.
    Q_PROPERTY(tessaly::ui::CheckedAreas *checked READ checked CONSTANT)
    // The case-data update, its messages and the empty-list text.
    Q_PROPERTY(tessaly::ui::UpdateStatus *updateStatus READ updateStatus CONSTANT)
    // The CSV export and the row copy.
    Q_PROPERTY(tessaly::ui::AreaListExport *listExport READ listExport CONSTANT)
    // The sort order as the header shows it: a Column and whether its order is reversed.
    Q_PROPERTY(int sortColumn READ sortColumn NOTIFY sortOrderChanged)
    Q_PROPERTY(bool sortReverse READ sortReverse NOTIFY sortOrderChanged)
    // The keys that open the Preferences from the list, for its shortcut while the dialog is not
    // made yet.
    Q_PROPERTY(QVariantList preferencesShortcuts READ preferencesShortcuts CONSTANT)

public:
    // The header columns, in header order.
    enum Column {
        NameColumn = int(SortColumn::Name),
        RateColumn = int(SortColumn::Rate),
        GrowthColumn = int(SortColumn::Growth)
    };
    Q_ENUM(Column)

    // For QML: takes its engine's AppServices when the component is complete.
    explicit AreaListController(QObject *parent = nullptr);
    explicit AreaListController(AppServices &services, QObject *parent = nullptr);
    ~AreaListController() override;

    AreaListModel *areas() const { return m_model; }
    ages::AgeOptions *ageOptions() const { return m_ageOptions; }
    stats::SearchUseCase *searchUseCase() const { return m_search; }
    CheckedAreas *checked() const { return m_checked; }
    UpdateStatus *updateStatus() const { return m_updateStatus; }
    AreaListExport *listExport() const { return m_listExport; }

    QString title() const;
    QString statsHeading() const;
    QString searchString() const;
    void setSearchString(const QString &text);
    // Runs the search again with the same text and bands, over what the store holds now.
    Q_INVOKABLE void refresh();
    SortOrder sortOrder() const { return m_model->sortOrder(); }
    int sortColumn() const { return int(sortOrder().column); }
    bool sortReverse() const { return sortOrder().reverse; }
    StatsTexts growthStats() const { return m_growthStats; }
    QString statsNote() const { return m_statsNote; }
    static QVariantList preferencesShortcuts();

    // A header was pressed: changes the sort order by the header rule.
    Q_INVOKABLE void selectSortColumn(int column);
    // The screen became the active page: on its first showing, and each time a pushed page is
    // popped. Applies the age choice and starts the run's automatic update once.
    Q_INVOKABLE void activate();
    // A page went on top of the screen: age changes wait until it is active again.
    Q_INVOKABLE void deactivate();

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void ageOptionsChanged();
    void titleChanged();
    void statsHeadingChanged();
    void searchStringChanged();
    // Sent just before the rows move to a new sort order, so the view can animate the move.
    void sortAnimationStarted();
    void sortOrderChanged();
    void growthStatsChanged();
    void statsNoteChanged();

private:
    void start(AppServices &services);
    void onAgesDelivered(const ages::AgeOptionList &options);
    void showSearchResults();
    void publishListState();
    void refreshStatsNote();

    AppServices *m_services = nullptr;
    AreaListModel *m_model = nullptr;
    ages::AgeOptions *m_ageOptions = nullptr;
    stats::SearchUseCase *m_search = nullptr;
    StatsTexts m_growthStats;
    bool m_active = false;
    bool m_searchFinished = false;
    bool m_searchChanged = false;
    QTimer m_searchSettle;
    QString m_title;
    QString m_statsNote;
    CheckedAreas *m_checked = nullptr;
    UpdateStatus *m_updateStatus = nullptr;
    AreaListExport *m_listExport = nullptr;
    QMetaObject::Connection m_agesConnection;
};

} // namespace tessaly::ui
