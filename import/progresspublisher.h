// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "import/progress.h"

#include <QObject>
#include <QString>

#include <optional>

namespace tessaly::importer {

// The file being read by a running import of saved case files.
struct FileProgress {
    QString fileName;  // base name
    int fileIndex = 0; // 0-based, among fileCount files
    int fileCount = 0;
    qint64 bytesRead = 0;  // of the file on disk (compressed bytes for gzip)
    qint64 bytesTotal = 0; // size of the file on disk

    friend bool operator==(const FileProgress &, const FileProgress &) = default;
};

// How far the running download of case pages has got, in what it can know: the service says
// neither how many pages nor how many rows there are. Pages come newest date first, so the
// download goes back in time from `newestDate` to `reachedDate`.
struct DownloadProgress {
    // The page being received, from 1; 0 outside a download.
    int page = 0;
    // Data rows received and stored by this update, over all its pages.
    qint64 rows = 0;
    // The newest and the oldest date among those rows (yyyy-MM-dd), empty before the first.
    QString newestDate;
    QString reachedDate;
    // The newest date stored before this update: it goes back no further. Empty when the store
    // held no case data, and the download's end is not known.
    QString sinceDate;

    friend bool operator==(const DownloadProgress &, const DownloadProgress &) = default;
};

// The observable progress of the running case-data update or file import; absent when neither
// runs. During a file import it also says which file is read and how far (fileName is empty
// otherwise); the importer changes that at most about ten times a second.
// Lives on the main thread and is read and changed there only; the importer schedules its
// changes onto the main thread, where they run in the order they were scheduled.
class ProgressPublisher : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasProgress READ hasProgress NOTIFY progressChanged)
    Q_PROPERTY(double numerator READ numerator NOTIFY progressChanged)
    Q_PROPERTY(double denominator READ denominator NOTIFY progressChanged)
    Q_PROPERTY(QString fileName READ fileName NOTIFY fileProgressChanged)
    Q_PROPERTY(int fileIndex READ fileIndex NOTIFY fileProgressChanged)
    Q_PROPERTY(int fileCount READ fileCount NOTIFY fileProgressChanged)
    Q_PROPERTY(qint64 bytesRead READ bytesRead NOTIFY fileProgressChanged)
    Q_PROPERTY(qint64 bytesTotal READ bytesTotal NOTIFY fileProgressChanged)

public:
    explicit ProgressPublisher(QObject *parent = nullptr);

    std::optional<Progress> progress() const { return m_progress; }
    // Assigns a whole value or nothing; emits progressChanged when the value differs.
    void setProgress(std::optional<Progress> progress);
    // Changes the numerator of a present value; does nothing while the progress is absent.
    void setNumerator(double numerator);

    bool hasProgress() const { return m_progress.has_value(); }
    // 0 while the progress is absent.
    double numerator() const { return m_progress ? m_progress->numerator : 0.0; }
    double denominator() const { return m_progress ? m_progress->denominator : 0.0; }

    // The file being read; a default value outside a file import. Emits fileProgressChanged when
    // the value differs.
    const FileProgress &fileProgress() const { return m_fileProgress; }
    void setFileProgress(const FileProgress &progress);

    // The download's own progress; a default value outside a download. Emits
    // downloadProgressChanged when the value differs.
    const DownloadProgress &downloadProgress() const { return m_downloadProgress; }
    void setDownloadProgress(const DownloadProgress &progress);
    QString fileName() const { return m_fileProgress.fileName; }
    int fileIndex() const { return m_fileProgress.fileIndex; }
    int fileCount() const { return m_fileProgress.fileCount; }
    qint64 bytesRead() const { return m_fileProgress.bytesRead; }
    qint64 bytesTotal() const { return m_fileProgress.bytesTotal; }

Q_SIGNALS:
    void progressChanged();
    void fileProgressChanged();
    void downloadProgressChanged();

private:
    std::optional<Progress> m_progress;
    FileProgress m_fileProgress;
    DownloadProgress m_downloadProgress;
};

} // namespace tessaly::importer
