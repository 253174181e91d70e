// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/checkedareas.h"

#include "series/comparison.h"
#include "ui/arealistmodel.h"

#include <utility>

namespace tessaly::ui {

CheckedAreas::CheckedAreas(AreaListModel &rows, QObject *parent) : QObject(parent), m_rows(rows) {}

int CheckedAreas::limit()
{
    return int(series::kMaxComparedAreas);
}

bool CheckedAreas::toggle(const QString &code)
{
    if (code.isEmpty())
        return false;
    const bool checked = m_codes.contains(code);
    if (!checked && m_codes.size() >= limit()) {
        const QString note = tr("At most %1 areas can be compared. Uncheck one first.").arg(limit());
        if (note != m_note) {
            m_note = note;
            Q_EMIT noteChanged();
        }
        return false;
    }
    if (checked)
        m_codes.removeOne(code);
    else
        m_codes.append(code);
    m_rows.setChecked(code.toStdString(), !checked);
    if (!m_note.isEmpty()) {
        m_note.clear();
        Q_EMIT noteChanged();
    }
    Q_EMIT codesChanged();
    return true;
}

void CheckedAreas::clear()
{
    if (m_codes.isEmpty() && m_note.isEmpty())
        return;
    for (const QString &code : std::exchange(m_codes, {}))
        m_rows.setChecked(code.toStdString(), false);
    m_note.clear();
    Q_EMIT noteChanged();
    Q_EMIT codesChanged();
}

} // namespace tessaly::ui
