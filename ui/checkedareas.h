// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace tessaly::ui {

class AreaListModel;

// The areas checked on the list for comparison, in the order they were checked, at most
// series::kMaxComparedAreas of them. Marks their rows in the list's model. Main thread.
class CheckedAreas : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The checked areas belong to the list screen")
    // The codes of the checked areas, in the order they were checked.
    Q_PROPERTY(QStringList codes READ codes NOTIFY codesChanged)
    // Their names, in the same order: the list may hide a checked area, so its name is kept here.
    Q_PROPERTY(QStringList names READ names NOTIFY codesChanged)
    // Why the last check was refused (the limit was reached); empty after a check that was made,
    // and again once it has been shown for noteTimeout().
    Q_PROPERTY(QString note READ note NOTIFY noteChanged)
    // How many areas can be checked at once.
    Q_PROPERTY(int limit READ limit CONSTANT)

public:
    explicit CheckedAreas(AreaListModel &rows, QObject *parent = nullptr);

    QStringList codes() const { return m_codes; }
    QStringList names() const { return m_names; }
    QString note() const { return m_note; }
    static int limit();
    // How long a note stays, in milliseconds.
    int noteTimeout() const { return m_noteTimer.interval(); }
    void setNoteTimeout(int milliseconds) { m_noteTimer.setInterval(milliseconds); }

    // Checks the area of `code`, or unchecks it when checked. A check beyond limit() is refused
    // with a note; returns whether the row changed.
    Q_INVOKABLE bool toggle(const QString &code);
    // Unchecks every area.
    Q_INVOKABLE void clear();

Q_SIGNALS:
    void codesChanged();
    void noteChanged();

private:
    void setNote(const QString &note);

    AreaListModel &m_rows;
    QStringList m_codes;
    QStringList m_names;
    QString m_note;
    QTimer m_noteTimer;
};

} // namespace tessaly::ui
