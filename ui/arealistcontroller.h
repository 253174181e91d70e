// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ages/ageoptions.h"
#include "series/comparison.h"
#include "stats/sortorder.h"
#include "ui/arealistmodel.h"
#include "ui/areavalue.h"
#include "ui/statstexts.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace tessaly::stats {
class SearchUseCase;
}
namespace tessaly::importer {
struct UpdateOutcome;
}

namespace tessaly::ui {

class AppServices;

// The state behind the area list screen: its search and age choice, the sort order, the page
// shown on top (`navigation`: "StatsView" for the growth page, an area's code for its details,
// "Compare" for the comparison of the checked areas, empty for the list itself), and the case-data update it starts.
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
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString navigation READ navigation WRITE setNavigation NOTIFY navigationChanged)
    Q_PROPERTY(tessaly::ui::StatsTexts growthStats READ growthStats NOTIFY growthStatsChanged)
    Q_PROPERTY(bool hasProgress READ hasProgress NOTIFY progressChanged)
    Q_PROPERTY(double progressNumerator READ progressNumerator NOTIFY progressChanged)
    Q_PROPERTY(double progressDenominator READ progressDenominator NOTIFY progressChanged)
    // What the last update left to say: why it failed, or that more data is waiting; empty after
    // an update that reached the end of the data.
    Q_PROPERTY(QString updateMessage READ updateMessage NOTIFY updateMessageChanged)
    // The label of the message's action ("Retry", "Continue", or "Update" after a cancelled
    // update), which runs startUpdate().
    Q_PROPERTY(QString updateMessageAction READ updateMessageAction NOTIFY updateMessageChanged)
    Q_PROPERTY(bool updateFailed READ updateFailed NOTIFY updateMessageChanged)
    // The description of the last update's failure, the line the log got for it (the technical
    // detail behind the message); empty after an update that succeeded or was cancelled.
    Q_PROPERTY(QString updateError READ updateError NOTIFY updateMessageChanged)
    // What stands in place of an empty list: that the first download is running, that it failed
    // and what to do, or that nothing matches the search; empty while the list has rows or the
    // first search has not finished yet.
    Q_PROPERTY(QString emptyListText READ emptyListText NOTIFY emptyListTextChanged)
    // The store holds no case data and the update failed: the empty list offers the other ways on.
    Q_PROPERTY(bool firstStartFailed READ firstStartFailed NOTIFY emptyListTextChanged)
    // The codes of the areas checked for comparison, in the order they were checked.
    Q_PROPERTY(QStringList checkedCodes READ checkedCodes NOTIFY checkedCodesChanged)
    // How many areas can be checked for comparison at once.
    Q_PROPERTY(int maxChecked READ maxChecked CONSTANT)
    // Why the last check was refused (the limit was reached); empty after a check that was made.
    Q_PROPERTY(QString checkNote READ checkNote NOTIFY checkNoteChanged)
    // "Updating case data…" while an update runs, else empty.
    Q_PROPERTY(QString statusText READ statusText NOTIFY isLoadingChanged)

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

    QString title() const;
    QString statsHeading() const;
    QString searchString() const;
    void setSearchString(const QString &text);
    // Runs the search again with the same text and bands, over what the store holds now.
    Q_INVOKABLE void refresh();
    bool isLoading() const { return m_isLoading; }
    QString navigation() const { return m_navigation; }
    void setNavigation(const QString &tag);
    SortOrder sortOrder() const { return m_model->sortOrder(); }
    StatsTexts growthStats() const { return m_growthStats; }
    bool hasProgress() const;
    double progressNumerator() const;
    double progressDenominator() const;
    QString updateMessage() const { return m_updateMessage; }
    QString updateMessageAction() const { return m_updateMessageAction; }
    bool updateFailed() const { return m_updateFailed; }
    QString updateError() const { return m_updateError; }
    QString emptyListText() const { return m_emptyListText; }
    bool firstStartFailed() const { return m_firstStartFailed; }
    QString statusText() const;
    QStringList checkedCodes() const { return m_checkedCodes; }
    static int maxChecked() { return int(series::kMaxComparedAreas); }
    QString checkNote() const { return m_checkNote; }

    // Checks the area of `code` for comparison, or unchecks it when checked. A check beyond the
    // most that can be compared is refused with a note; returns whether the row changed.
    Q_INVOKABLE bool toggleChecked(const QString &code);
    // Unchecks every area.
    Q_INVOKABLE void clearChecked();
    // Opens the compare page for the checked areas; does nothing with none checked.
    Q_INVOKABLE void openComparison();

    // A header was pressed: changes the sort order by the header rule.
    Q_INVOKABLE void selectSortColumn(int column);
    // The screen became the active page: on its first showing, and each time a pushed page is
    // popped. Applies the age choice and starts the run's automatic update once.
    Q_INVOKABLE void activate();
    // The list as shown (search, bands, order) with the growth statistics, as tessaly-export
    // writes it with the same choice.
    std::string csv() const;
    // Writes csv() to `file`; returns an empty text, or what failed.
    Q_INVOKABLE QString exportCsv(const QUrl &file) const;
    // The file the save dialog offers, named after the newest date.
    Q_INVOKABLE QUrl suggestedExportFile() const;
    // The shown row `row` as text (name, rate and growth, tab-separated, as the row shows them),
    // also put on the clipboard; empty for no such row.
    Q_INVOKABLE QString copyRow(int row) const;
    // Runs the case-data update, then re-runs the search.
    Q_INVOKABLE void startUpdate();
    // Cancels the running update at once; it ends as cancelled, keeping what it stored.
    Q_INVOKABLE void cancelUpdate();
    // The listed area with this code (the navigation tag of its row), or an invalid value.
    Q_INVOKABLE tessaly::ui::AreaValue areaWithCode(const QString &code) const;

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void ageOptionsChanged();
    void titleChanged();
    void statsHeadingChanged();
    void searchStringChanged();
    void isLoadingChanged();
    void navigationChanged();
    // Sent just before the rows move to a new sort order, so the view can animate the move.
    void sortAnimationStarted();
    void growthStatsChanged();
    void progressChanged();
    void updateMessageChanged();
    void emptyListTextChanged();
    void checkedCodesChanged();
    void checkNoteChanged();
    // The update started by startUpdate() has ended (after the search was started again);
    // `succeeded` is false after a failure and after a cancel.
    void updateFinished(bool succeeded);

private:
    void start(AppServices &services);
    void onAgesDelivered(const ages::AgeOptionList &options);
    void finishUpdate(const importer::UpdateOutcome &outcome);
    void setLoading(bool loading);
    void refreshEmptyListText();
    void showSearchResults();

    AppServices *m_services = nullptr;
    AreaListModel *m_model = nullptr;
    ages::AgeOptions *m_ageOptions = nullptr;
    stats::SearchUseCase *m_search = nullptr;
    StatsTexts m_growthStats;
    bool m_isLoading = false;
    QString m_updateMessage;
    QString m_updateMessageAction;
    bool m_updateFailed = false;
    QString m_updateError;
    bool m_searchFinished = false;
    bool m_searchChanged = false;
    QTimer m_searchSettle;
    QString m_title;
    QString m_emptyListText;
    bool m_firstStartFailed = false;
    QString m_navigation;
    QStringList m_checkedCodes;
    QString m_checkNote;
    QMetaObject::Connection m_agesConnection;
};

} // namespace tessaly::ui
