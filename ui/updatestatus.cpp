// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/updatestatus.h"

#include "import/dataupdater.h"
#include "ui/appservices.h"
#include "ui/casecounttext.h"
#include "ui/updatemessage.h"

#include <QDate>
#include <QPointer>

#include <algorithm>

#include <iostream>

namespace tessaly::ui {

// Keeps what the list screen shows of a case-data update and words its progress. After start has
// connected the updater's progress signals, startUpdate marks the update as loading and hands the
// updater a callback; finishUpdate then turns the outcome into message, action and error, runs the
// follow-up function and emits finished. Progress is not stored but read from the publisher on
// request and formatted by the two free functions. Changes to the message, the loading flag or the
// list state each recompute the empty-list text, which depends on all three.
QString downloadProgressText(const importer::DownloadProgress &progress)
{
    if (progress.page <= 0)
        return UpdateStatus::tr("Asking the service for case data…");
    if (progress.rows <= 0)
        return UpdateStatus::tr("Waiting for page %1…").arg(progress.page);
    const QString rows =
        progress.rows == 1 ? UpdateStatus::tr("1 row") : UpdateStatus::tr("%1 rows").arg(caseCountText(progress.rows));
    QString dates = progress.newestDate;
    // The range is written only when it spans more than one day: newest 2023-12-01 and reached
    // 2021-05-04 give "2023-12-01 back to 2021-05-04", while equal dates give the one date.
    if (!progress.reachedDate.isEmpty() && progress.reachedDate != progress.newestDate)
        dates = UpdateStatus::tr("%1 back to %2").arg(progress.newestDate, progress.reachedDate);
    QString text = UpdateStatus::tr("Page %1 · %2").arg(progress.page).arg(rows);
    if (!dates.isEmpty())
        text += QStringLiteral(" · ") + dates;
    return text;
}

// Measures progress in days, not rows. With since 2023-01-01, newest 2023-01-11 and reached
// 2023-01-07 the span is 10 days and 4 + 1 of them are covered, giving 0.5. The day reached counts
// as covered, so arriving at 2023-01-02, the first day after since, gives 1.
double downloadProgressFraction(const importer::DownloadProgress &progress)
{
    // The rows are dated after the newest stored date; the download goes back towards it.
    const QDate since = QDate::fromString(progress.sinceDate, Qt::ISODate);
    const QDate newest = QDate::fromString(progress.newestDate, Qt::ISODate);
    const QDate reached = QDate::fromString(progress.reachedDate, Qt::ISODate);
    if (!since.isValid())
        return -1;
    // The end is known here but no dated row has arrived, so this is 0 and not the -1 for an
    // unknown end.
    if (!newest.isValid() || !reached.isValid())
        return 0;
    const qint64 span = since.daysTo(newest);
    // The newest row is not later than the stored date, so there is no span to measure; this also
    // keeps the division below from dividing by zero.
    if (span <= 0)
        return -1;
    const double done = double(reached.daysTo(newest) + 1) / double(span);
    // Reaching back to since itself or beyond would exceed 1: in the 10-day example, reaching
    // 2023-01-01 gives 11 / 10.
    return std::clamp(done, 0.0, 1.0);
}

UpdateStatus::UpdateStatus(QObject *parent) : QObject(parent) {}

// Keeps a plain pointer to the services, so they must outlive their use here. Call it once: a
// second call would add further connections, and onProgressChanged would run more than once per
// signal.
void UpdateStatus::start(AppServices &services, std::function<void()> afterUpdate)
{
    m_services = &services;
    m_afterUpdate = std::move(afterUpdate);
    connect(&services.updater().progressPublisher(), &importer::ProgressPublisher::progressChanged, this,
            &UpdateStatus::onProgressChanged);
    connect(&services.updater().progressPublisher(), &importer::ProgressPublisher::downloadProgressChanged, this,
            &UpdateStatus::onProgressChanged);
}

// Both publisher signals end up here, because one notification covers hasProgress, progressText
// and progressFraction.
void UpdateStatus::onProgressChanged()
{
    // The retry is getting data: the failure it retries is past.
    if (m_retrying && receivedData()) {
        m_retrying = false;
        setMessage({}, {}, false, {});
    }
    Q_EMIT progressChanged();
}

void UpdateStatus::setListState(const ListState &state)
{
    m_list = state;
    refreshEmptyListText();
}

bool UpdateStatus::hasProgress() const
{
    return m_services && m_services->updater().progressPublisher().hasProgress();
}

bool UpdateStatus::receivedData() const
{
    return m_services && m_services->updater().progressPublisher().numerator() > 0;
}

QString UpdateStatus::progressText() const
{
    // hasProgress is also false before start, so m_services is not null past this point.
    if (!hasProgress())
        return {};
    return downloadProgressText(m_services->updater().progressPublisher().downloadProgress());
}

double UpdateStatus::progressFraction() const
{
    if (!hasProgress())
        return -1;
    return downloadProgressFraction(m_services->updater().progressPublisher().downloadProgress());
}

QString UpdateStatus::statusText() const
{
    return m_isLoading ? tr("Updating case data…") : QString();
}

void UpdateStatus::startUpdate()
{
    if (!m_services || m_isLoading)
        return;
    importer::DataUpdater &updater = m_services->updater();
    // The updater can be busy without this object having started it; m_isLoading tells only of
    // updates begun here.
    if (updater.isUpdating())
        return;
    // Set before the updater is called, so that finishUpdate clears it afterwards even if the
    // callback were to run at once.
    setLoading(true);
    // m_failed still describes the previous update here. setMessage resets it together with the
    // error, and m_retrying remembers that the text is to go when data arrives.
    if (m_failed) {
        m_retrying = true;
        setMessage(tr("Trying again…"), {}, false, {});
    }
    // The callback may outlive this object. QPointer turns null when the object is destroyed, so
    // the failure is still logged but finishUpdate is skipped.
    QPointer<UpdateStatus> self(this);
    updater.startUpdate([self](const importer::UpdateOutcome &outcome) {
        if (outcome.error)
            std::cout << importer::describe(outcome.error) << std::endl;
        if (self)
            self->finishUpdate(outcome);
    });
}

// Leaves m_isLoading alone: the update counts as running until the updater's callback reaches
// finishUpdate.
void UpdateStatus::cancelUpdate()
{
    if (m_services && m_isLoading)
        m_services->updater().cancel();
}

void UpdateStatus::finishUpdate(const importer::UpdateOutcome &outcome)
{
    setLoading(false);
    // Cleared before the new message is set; otherwise a late progress signal could take that
    // message for the "Trying again…" text and wipe it.
    m_retrying = false;
    const QString message = ui::updateMessage(outcome);
    const QString action = outcome.error             ? tr("Retry")
                           : outcome.cancelled       ? tr("Update")
                           : outcome.moreDataWaiting ? tr("Continue")
                                                     : QString();
    const QString error = QString::fromStdString(importer::describe(outcome.error));
    setMessage(message, action, bool(outcome.error), error);
    // Calling an empty std::function throws, so a missing follow-up is skipped.
    if (m_afterUpdate)
        m_afterUpdate();
    Q_EMIT finished(outcome.succeeded());
}

void UpdateStatus::setMessage(const QString &message, const QString &action, bool failed, const QString &error)
{
    // The four values share one change signal, so it is emitted once if at least one of them
    // differs and not at all otherwise.
    if (message == m_message && action == m_messageAction && failed == m_failed && error == m_error)
        return;
    m_message = message;
    m_messageAction = action;
    m_failed = failed;
    m_error = error;
    Q_EMIT messageChanged();
    refreshEmptyListText();
}

void UpdateStatus::setLoading(bool loading)
{
    if (loading == m_isLoading)
        return;
    m_isLoading = loading;
    Q_EMIT isLoadingChanged();
    refreshEmptyListText();
}

// Picks the text by priority: a list with content, then a search, a running download, an
// unfinished first search, a failure, and last the plain hint to press Update. Must run after each
// change to m_list, m_isLoading or m_failed.
void UpdateStatus::refreshEmptyListText()
{
    QString text;
    // A search that lists nothing has no newest date either, so only the unfiltered list tells
    // whether the store holds case data.
    const bool searching = !m_list.searchText.isEmpty();
    if (m_list.rows > 0 || (!searching && m_list.hasData)) {
        text.clear();
    } else if (searching) {
        // Until the search has finished the text stays empty, so "no area" is not claimed too
        // early.
        if (m_list.searchFinished)
            text = tr("No area name or code contains \"%1\".").arg(m_list.searchText);
    } else if (m_isLoading) {
        text = tr("Downloading case data for the first time. The areas appear here as soon as the "
                  "first figures are stored; the bar above shows how far it has got.");
    } else if (!m_list.searchFinished) {
        // The first search is still reading the store: nothing is known yet.
        text.clear();
    } else if (m_failed) {
        text = tr("There is no case data yet: the download failed. The public case service was retired at "
                  "the end of 2023. Import case data saved from it, give the address of another service, "
                  "or try again.");
    } else {
        text = tr("There is no case data yet. Press Update to download it.");
    }
    // A non-empty text outside a search already implies that the list has no rows and no stored
    // data is known. A retry makes this false, as it sets loading and clears m_failed.
    const bool firstStartFailed = !text.isEmpty() && !searching && !m_isLoading && m_failed;
    // Both values are compared because emptyListTextChanged announces both; the text alone could
    // stay the same while the flag changes.
    if (text == m_emptyListText && firstStartFailed == m_firstStartFailed)
        return;
    m_emptyListText = text;
    m_firstStartFailed = firstStartFailed;
    Q_EMIT emptyListTextChanged();
}

} // namespace tessaly::ui
