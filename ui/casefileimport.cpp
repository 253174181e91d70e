// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/casefileimport.h"

#include "import/dataupdater.h"
#include "import/errors.h"
#include "import/fileimport.h"
#include "import/printable.h"
#include "ui/appservices.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QQmlEngine>

#include <filesystem>
#include <iostream>
#include <vector>

namespace tessaly::ui {

namespace {

// Runs file imports and population changes for the window and turns their outcomes into text.
// Requests return false and progress reads as empty or zero until start() has stored the services,
// called by the constructor that takes them or by componentComplete(). An accepted request sets
// its flag and hands the work to the updater with a callback, which clears the flag, sets the
// message and then emits the finished signal. Case data and population have separate flags but
// share one message, so a later result replaces an earlier one.
QString shown(std::string_view text)
{
    return QString::fromStdString(importer::printableExcerpt(text, importer::describeMaxChars));
}

QString describe(std::exception_ptr error)
{
    return shown(importer::describe(error));
}

// Ends a sentence taken from an error with a full stop, once.
QString sentence(QString text)
{
    // "Disk full" becomes "Disk full.", while "Disk full." and an empty text stay as they are.
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    return text;
}

std::filesystem::path localPath(const QUrl &url)
{
    return std::filesystem::path(url.toLocalFile().toStdString());
}

} // namespace

QString byteSizeText(qint64 bytes)
{
    // Decimal units step by 1000, not 1024, so 1,500,000 bytes read as 1.5 MB in English.
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

// The order of the checks decides the text: a cancelled import is reported as cancelled even when
// it also carries an error, and the row counts are used only when neither is set.
QString fileImportMessage(const importer::FileImportOutcome &outcome)
{
    std::size_t rows = 0;
    for (const importer::FileImportResult &file : outcome.files)
        rows += file.rows;
    const QString rowCount = QLocale().toString(qulonglong(rows));
    if (outcome.cancelled)
        return CaseFileImport::tr("Import cancelled. The case data imported before it was cancelled is kept.");
    // The batches before a bad line, and the files before a refused one, stay stored.
    if (outcome.error)
        return CaseFileImport::tr("Import stopped: %1 What was imported before it is kept.")
            .arg(sentence(describe(outcome.error)));
    if (outcome.files.empty())
        return {};
    if (outcome.files.size() == 1) {
        const QString name = QString::fromStdString(outcome.files.front().path.filename().string());
        return rows == 1 ? CaseFileImport::tr("Imported 1 row from %1.").arg(name)
                         : CaseFileImport::tr("Imported %1 rows from %2.").arg(rowCount, name);
    }
    return CaseFileImport::tr("Imported %1 rows from %2 files.").arg(rowCount).arg(outcome.files.size());
}

CaseFileImport::CaseFileImport(QObject *parent) : QObject(parent) {}

CaseFileImport::CaseFileImport(AppServices &services, QObject *parent) : QObject(parent)
{
    start(services);
}

// An object built with its services has already started, and a second start() would connect the
// progress signal twice. One created by QML finds its services here, once it is complete.
void CaseFileImport::componentComplete()
{
    if (m_services)
        return;
    start(AppServices::ofQmlObject(this));
}

void CaseFileImport::start(AppServices &services)
{
    m_services = &services;
    connect(&services.updater().progressPublisher(), &importer::ProgressPublisher::fileProgressChanged, this,
            &CaseFileImport::fileProgressChanged);
}

QString CaseFileImport::fileText() const
{
    if (!m_services)
        return {};
    const importer::ProgressPublisher &progress = m_services->updater().progressPublisher();
    if (progress.fileName().isEmpty())
        return {};
    if (progress.fileCount() <= 1)
        return progress.fileName();
    // The index counts from 0, so index 1 of 3 files reads "file 2 of 3".
    return tr("%1 (file %2 of %3)").arg(progress.fileName()).arg(progress.fileIndex() + 1).arg(progress.fileCount());
}

QString CaseFileImport::bytesText() const
{
    if (!m_services || m_services->updater().progressPublisher().fileName().isEmpty())
        return {};
    return tr("%1 of %2").arg(byteSizeText(qint64(bytesRead())), byteSizeText(qint64(bytesTotal())));
}

double CaseFileImport::bytesRead() const
{
    return m_services ? double(m_services->updater().progressPublisher().bytesRead()) : 0.0;
}

double CaseFileImport::bytesTotal() const
{
    return m_services ? double(m_services->updater().progressPublisher().bytesTotal()) : 0.0;
}

QUrl CaseFileImport::startFolder()
{
    return QUrl::fromLocalFile(QDir::homePath());
}

bool CaseFileImport::acceptsUrls(const QList<QUrl> &urls)
{
    if (urls.isEmpty())
        return false;
    // One URL that is not a local file refuses the whole list, so an import never starts with part
    // of what was dropped.
    for (const QUrl &url : urls) {
        if (!url.isLocalFile() || url.toLocalFile().isEmpty())
            return false;
    }
    return true;
}

bool CaseFileImport::importFiles(const QList<QUrl> &urls)
{
    // A call during a running import returns false and leaves the message alone.
    if (!m_services || m_running)
        return false;
    if (!acceptsUrls(urls)) {
        setMessage(tr("Only files on this computer can be imported."), true);
        return false;
    }
    importer::DataUpdater &updater = m_services->updater();
    if (updater.isUpdating()) {
        setMessage(tr("Case data cannot be imported while an update runs. Try again when it has ended."), true);
        return false;
    }
    std::vector<std::filesystem::path> files;
    files.reserve(std::size_t(urls.size()));
    for (const QUrl &url : urls)
        files.push_back(localPath(url));
    // The last result is cleared only once the request has passed every check.
    setMessage({}, false);
    m_running = true;
    Q_EMIT runningChanged();
    // The import can outlive this object, for instance when its window closes. The guarded pointer
    // then reads as null, and the callback does no more than log the error.
    QPointer<CaseFileImport> self(this);
    updater.startFileImport(std::move(files), [self](const importer::FileImportOutcome &outcome) {
        if (outcome.error)
            std::cout << importer::describe(outcome.error) << std::endl;
        if (!self)
            return;
        // The flag is cleared and the message set before importFinished, so a handler of that
        // signal sees the final state and can start the next import at once.
        self->m_running = false;
        Q_EMIT self->runningChanged();
        self->setMessage(fileImportMessage(outcome), bool(outcome.error));
        Q_EMIT self->importFinished(!outcome.error && !outcome.cancelled);
    });
    return true;
}

void CaseFileImport::cancel()
{
    // Without the check for an import of its own, this would also cancel an update that was
    // started elsewhere. The running flag stays set until the import's callback arrives.
    if (m_services && m_running)
        m_services->updater().cancel();
}

bool CaseFileImport::loadPopulation(const QUrl &url)
{
    if (!m_services || m_populationBusy)
        return false;
    if (!acceptsUrls({url})) {
        setMessage(tr("Only files on this computer can be loaded."), true);
        return false;
    }
    setPopulationBusy(true);
    const QString name = QFileInfo(url.toLocalFile()).fileName();
    QPointer<CaseFileImport> self(this);
    // The file name is captured by value because the success text is built only when the load
    // ends, after this call has returned.
    m_services->updater().startPopulationLoad(localPath(url), [self, name](std::exception_ptr error) {
        if (self)
            self->finishPopulation(error, tr("The population of %1 is now in use.").arg(name));
    });
    return true;
}

bool CaseFileImport::useBundledPopulation()
{
    if (!m_services || m_populationBusy)
        return false;
    setPopulationBusy(true);
    QPointer<CaseFileImport> self(this);
    m_services->updater().startBundledPopulationRestore([self](std::exception_ptr error) {
        if (self)
            self->finishPopulation(error, tr("The bundled population is now in use."));
    });
    return true;
}

// Shared end of loadPopulation() and useBundledPopulation(). Busy is cleared first, so a handler
// of populationFinished can ask for another change.
void CaseFileImport::finishPopulation(std::exception_ptr error, const QString &success)
{
    setPopulationBusy(false);
    if (error)
        setMessage(tr("The population was not changed: %1").arg(sentence(describe(error))), true);
    else
        setMessage(success, false);
    Q_EMIT populationFinished(!error);
}

void CaseFileImport::setPopulationBusy(bool busy)
{
    if (busy == m_populationBusy)
        return;
    m_populationBusy = busy;
    Q_EMIT populationBusyChanged();
}

void CaseFileImport::dismissMessage()
{
    setMessage({}, false);
}

void CaseFileImport::setMessage(const QString &text, bool failed)
{
    // Text and failure flag share one signal, so a change in either must emit it, and both are
    // stored before it goes out.
    if (text == m_message && failed == m_failed)
        return;
    m_message = text;
    m_failed = failed;
    Q_EMIT messageChanged();
}

} // namespace tessaly::ui
