// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "progresspublisher.h"

namespace tessaly::importer {

ProgressPublisher::ProgressPublisher(QObject *parent) : QObject(parent) {}

void ProgressPublisher::setProgress(std::optional<Progress> progress)
{
    // Two absent values compare equal, so clearing progress twice emits once; going from absent to
    // present always emits.
    if (progress == m_progress)
        return;
    // Stored before the signal, because a directly connected slot runs inside the emit and reads
    // the getters.
    m_progress = progress;
    Q_EMIT progressChanged();
}

void ProgressPublisher::setNumerator(double numerator)
{
    if (!m_progress || m_progress->numerator == numerator)
        return;
    m_progress->numerator = numerator;
    Q_EMIT progressChanged();
}

void ProgressPublisher::setFileProgress(const FileProgress &progress)
{
    // The whole struct is compared, so a change in bytesRead alone notifies all five file
    // properties.
    if (progress == m_fileProgress)
        return;
    m_fileProgress = progress;
    Q_EMIT fileProgressChanged();
}

void ProgressPublisher::setDownloadProgress(const DownloadProgress &progress)
{
    if (progress == m_downloadProgress)
        return;
    m_downloadProgress = progress;
    Q_EMIT downloadProgressChanged();
}

} // namespace tessaly::importer
