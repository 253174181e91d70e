// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "import/progress.h"

#include <QObject>

#include <optional>

namespace tessaly::importer {

// The observable progress of the running case-data update; absent when no update runs.
// Lives on the main thread and is read and changed there only; the importer schedules its
// changes onto the main thread, where they run in the order they were scheduled.
class ProgressPublisher : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasProgress READ hasProgress NOTIFY progressChanged)
    Q_PROPERTY(double numerator READ numerator NOTIFY progressChanged)
    Q_PROPERTY(double denominator READ denominator NOTIFY progressChanged)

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

Q_SIGNALS:
    void progressChanged();

private:
    std::optional<Progress> m_progress;
};

} // namespace tessaly::importer
