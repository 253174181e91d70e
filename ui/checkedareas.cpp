// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/checkedareas.h"

#include "series/comparison.h"
#include "ui/arealistmodel.h"

#include <utility>

namespace tessaly::ui {

namespace {

// Long enough to read the note twice.
constexpr int kNoteTimeoutMs = 6000;

} // namespace

CheckedAreas::CheckedAreas(AreaListModel &rows, QObject *parent) : QObject(parent), m_rows(rows)
{
    m_noteTimer.setSingleShot(true);
    m_noteTimer.setInterval(kNoteTimeoutMs);
    connect(&m_noteTimer, &QTimer::timeout, this, [this] { setNote(QString()); });
}

int CheckedAreas::limit()
{
    return int(series::kMaxComparedAreas);
}

// The codes and names are parallel lists, so each change must touch both at the same position. The
// limit is tested only for a new check, so unchecking still works when the list is full.
bool CheckedAreas::toggle(const QString &code)
{
    if (code.isEmpty())
        return false;
    const qsizetype at = m_codes.indexOf(code);
    const bool checked = at >= 0;
    if (!checked && m_codes.size() >= limit()) {
        setNote(tr("At most %1 areas can be compared. Uncheck one first.").arg(limit()));
        // Shown again in full after each refused check.
        m_noteTimer.start();
        return false;
    }
    if (checked) {
        m_codes.removeAt(at);
        m_names.removeAt(at);
    } else {
        // A code that no row shows has no name to look up, so the code itself stands in.
        const stats::Area *area = m_rows.areaWithCode(code);
        m_codes.append(code);
        m_names.append(area ? QString::fromStdString(area->name) : code);
    }
    m_rows.setChecked(code.toStdString(), !checked);
    setNote(QString());
    Q_EMIT codesChanged();
    return true;
}

void CheckedAreas::clear()
{
    if (m_codes.isEmpty() && m_note.isEmpty())
        return;
    // The codes are moved out before the loop, so the member list is already empty while the rows
    // lose their checks.
    for (const QString &code : std::exchange(m_codes, {}))
        m_rows.setChecked(code.toStdString(), false);
    m_names.clear();
    setNote(QString());
    Q_EMIT codesChanged();
}

void CheckedAreas::setNote(const QString &note)
{
    // An empty note stops the timer even when the text is unchanged, so no timeout is left pending
    // without a note.
    if (note.isEmpty())
        m_noteTimer.stop();
    if (note == m_note)
        return;
    m_note = note;
    Q_EMIT noteChanged();
}

} // namespace tessaly::ui
