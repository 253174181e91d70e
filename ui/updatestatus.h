// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace tessaly::importer {
struct DownloadProgress;
struct UpdateOutcome;
} // namespace tessaly::importer

namespace tessaly::ui {

class AppServices;

// The text and the share done of a download's progress, as UpdateStatus shows them (see its
// progressText and progressFraction).
QString downloadProgressText(const importer::DownloadProgress &progress);
double downloadProgressFraction(const importer::DownloadProgress &progress);

// The case-data update as the list screen shows it: starting and cancelling it, its progress,
// what the last one left to say, and the text that stands in place of an empty list. Main thread.
class UpdateStatus : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The update status belongs to the list screen")
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    // "Updating case data…" while an update runs, else empty.
    Q_PROPERTY(QString statusText READ statusText NOTIFY isLoadingChanged)
    Q_PROPERTY(bool hasProgress READ hasProgress NOTIFY progressChanged)
    // What is known of the running download, in words: the page being received, the rows
    // received so far and the dates they span ("Page 3 · 14,208 rows · 2023-12-01 back to
    // 2021-05-04"); empty while no update runs.
    Q_PROPERTY(QString progressText READ progressText NOTIFY progressChanged)
    // The share of the download done, from 0 to 1, while its end is known (the store held case
    // data, so it goes back to the newest stored date at most); -1 while it is not known.
    Q_PROPERTY(double progressFraction READ progressFraction NOTIFY progressChanged)
    // What the last update left to say: why it failed, or that more data is waiting; empty after
    // an update that reached the end of the data. While an update retries one that failed, that it
    // is trying again, until its first data arrives.
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    // The label of the message's action ("Retry", "Continue", or "Update" after a cancelled
    // update), which runs startUpdate().
    Q_PROPERTY(QString messageAction READ messageAction NOTIFY messageChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY messageChanged)
    // The description of the last update's failure, the line the log got for it (the technical
    // detail behind the message); empty after an update that succeeded or was cancelled.
    Q_PROPERTY(QString error READ error NOTIFY messageChanged)
    // What stands in place of an empty list: that the first download is running, that it failed
    // and what to do, or that nothing matches the search; empty while the list has rows or the
    // first search has not finished yet.
    Q_PROPERTY(QString emptyListText READ emptyListText NOTIFY emptyListTextChanged)
    // The store holds no case data and the update failed: the empty list offers the other ways on.
    Q_PROPERTY(bool firstStartFailed READ firstStartFailed NOTIFY emptyListTextChanged)

public:
    // What the empty-list text depends on besides the update.
    struct ListState {
        int rows = 0;
        // The search text, empty for every area.
        QString searchText;
        // The first search run has ended.
        bool searchFinished = false;
        // The unfiltered list has a newest date: the store holds case data.
        bool hasData = false;

        friend bool operator==(const ListState &, const ListState &) = default;
    };

    explicit UpdateStatus(QObject *parent = nullptr);

    // Follows the updater of `services`; `afterUpdate` runs when an update ends, before finished().
    void start(AppServices &services, std::function<void()> afterUpdate);
    void setListState(const ListState &state);

    bool isLoading() const { return m_isLoading; }
    QString statusText() const;
    bool hasProgress() const;
    QString progressText() const;
    double progressFraction() const;
    QString message() const { return m_message; }
    QString messageAction() const { return m_messageAction; }
    bool failed() const { return m_failed; }
    QString error() const { return m_error; }
    QString emptyListText() const { return m_emptyListText; }
    bool firstStartFailed() const { return m_firstStartFailed; }

    // Runs the case-data update, then afterUpdate.
    Q_INVOKABLE void startUpdate();
    // Cancels the running update at once; it ends as cancelled, keeping what it stored.
    Q_INVOKABLE void cancelUpdate();

Q_SIGNALS:
    void isLoadingChanged();
    void progressChanged();
    void messageChanged();
    void emptyListTextChanged();
    // The update started by startUpdate() has ended (after afterUpdate ran); `succeeded` is false
    // after a failure and after a cancel.
    void finished(bool succeeded);

private:
    void finishUpdate(const importer::UpdateOutcome &outcome);
    void setLoading(bool loading);
    void setMessage(const QString &message, const QString &action, bool failed, const QString &error);
    void onProgressChanged();
    // The running update has received case data: rows of at least one area.
    bool receivedData() const;
    void refreshEmptyListText();

    AppServices *m_services = nullptr;
    std::function<void()> m_afterUpdate;
    ListState m_list;
    bool m_isLoading = false;
    QString m_message;
    QString m_messageAction;
    bool m_failed = false;
    QString m_error;
    QString m_emptyListText;
    bool m_firstStartFailed = false;
    // The running update retries one that failed; its message goes once data arrives.
    bool m_retrying = false;
};

} // namespace tessaly::ui
