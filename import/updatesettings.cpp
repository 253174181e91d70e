// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "updatesettings.h"

#include <QSettings>

namespace tessaly::importer {

UpdateSettings::UpdateSettings(QString file) : m_file(std::move(file)) {}

// Each call gets a QSettings of its own, so the class itself holds no values, only the file name.
std::unique_ptr<QSettings> UpdateSettings::open() const
{
    if (m_file.isEmpty())
        return std::make_unique<QSettings>();
    return std::make_unique<QSettings>(m_file, QSettings::IniFormat);
}

std::string UpdateSettings::caseDataEndpoint() const
{
    // The default applies only when the key is missing; a stored empty text is returned as it is.
    return open()->value(caseDataEndpointKey, QString::fromLatin1(defaultEndpoint)).toString().toStdString();
}

void UpdateSettings::setCaseDataEndpoint(const std::string &endpoint)
{
    auto s = open();
    s->setValue(caseDataEndpointKey, QString::fromStdString(endpoint));
    s->sync();
}

std::optional<std::string> UpdateSettings::newestCasesDate() const
{
    auto s = open();
    // Keeps a missing key apart from a key that holds an empty text: only the first gives nullopt.
    if (!s->contains(newestCasesDateKey))
        return std::nullopt;
    return s->value(newestCasesDateKey).toString().toStdString();
}

// Leaves the continuation keys alone. If the new date differs from the continuation's `after`,
// continuation() ignores that continuation from then on.
void UpdateSettings::setNewestCasesDate(const std::optional<std::string> &date)
{
    auto s = open();
    if (date)
        s->setValue(newestCasesDateKey, QString::fromStdString(*date));
    else
        s->remove(newestCasesDateKey);
    s->sync();
}

std::optional<Continuation> UpdateSettings::continuation() const
{
    auto s = open();
    // The page key alone tells whether a continuation exists; the other two are checked below.
    if (!s->contains(continuationPageKey))
        return std::nullopt;
    bool ok = false;
    Continuation c;
    c.nextPage = s->value(continuationPageKey).toInt(&ok);
    c.newestDate = s->value(continuationDateKey).toString().toStdString();
    c.after = s->value(continuationAfterKey).toString().toStdString();
    // A missing date reads as an empty text here, so it matches only a continuation whose `after`
    // is empty too. A page below 2 is refused because a continuation follows at least one imported
    // page.
    const std::string stored = s->value(newestCasesDateKey).toString().toStdString();
    // Anything that does not fit the current filter (an edited or older setting) starts afresh.
    if (!ok || c.nextPage < 2 || c.newestDate.empty() || c.after != stored)
        return std::nullopt;
    return c;
}

// Goes through continuation(), so a stored continuation that no longer fits the date comes out as
// absent.
store::ImportState UpdateSettings::importState() const
{
    store::ImportState state;
    state.newestCasesDate = newestCasesDate();
    state.continuation = continuation();
    return state;
}

void UpdateSettings::setImportState(const store::ImportState &state)
{
    auto s = open();
    if (state.newestCasesDate)
        s->setValue(newestCasesDateKey, QString::fromStdString(*state.newestCasesDate));
    else
        s->remove(newestCasesDateKey);
    // The three keys are written or removed together, since continuation() rejects a page whose
    // dates do not fit it.
    if (state.continuation) {
        s->setValue(continuationPageKey, state.continuation->nextPage);
        s->setValue(continuationDateKey, QString::fromStdString(state.continuation->newestDate));
        s->setValue(continuationAfterKey, QString::fromStdString(state.continuation->after));
    } else {
        s->remove(continuationPageKey);
        s->remove(continuationDateKey);
        s->remove(continuationAfterKey);
    }
    s->sync();
}

// Without a date the stored one stays, unlike in setImportState(), where an absent date removes
// the key.
void UpdateSettings::finishRun(const std::optional<std::string> &newestDate)
{
    auto s = open();
    if (newestDate)
        s->setValue(newestCasesDateKey, QString::fromStdString(*newestDate));
    s->remove(continuationPageKey);
    s->remove(continuationDateKey);
    s->remove(continuationAfterKey);
    s->sync();
}

// Does not touch "newestCasesDate": `next.after` must equal the date stored there, or
// continuation() will not return what was written.
void UpdateSettings::setContinuation(const Continuation &next)
{
    auto s = open();
    s->setValue(continuationPageKey, next.nextPage);
    s->setValue(continuationDateKey, QString::fromStdString(next.newestDate));
    s->setValue(continuationAfterKey, QString::fromStdString(next.after));
    s->sync();
}

} // namespace tessaly::importer
