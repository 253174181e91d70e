// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "store/importstate.h"

#include <QString>

#include <memory>
#include <optional>
#include <string>

class QSettings;

namespace tessaly::importer {

using store::Continuation;

// The settings the case-data update keeps: "caseDataEndpoint", and a copy of the store's import
// state ("newestCasesDate" and, beside it, the continuation of an update that stopped at its page
// limit) for outside tools. The store holds the state that counts; earlier versions kept it only
// here, and their stores take it over once.
class UpdateSettings {
public:
    static constexpr const char *defaultEndpoint = "https://api.coronavirus.data.gov.uk";
    static constexpr const char *newestCasesDateKey = "newestCasesDate";
    static constexpr const char *caseDataEndpointKey = "caseDataEndpoint";
    static constexpr const char *continuationPageKey = "newestCasesContinuationPage";
    static constexpr const char *continuationDateKey = "newestCasesContinuationDate";
    static constexpr const char *continuationAfterKey = "newestCasesContinuationAfter";

    // `file`: an INI file, or empty for the application's default settings.
    explicit UpdateSettings(QString file = {});

    std::string caseDataEndpoint() const;
    void setCaseDataEndpoint(const std::string &endpoint);
    std::optional<std::string> newestCasesDate() const;
    void setNewestCasesDate(const std::optional<std::string> &date);

    // "newestCasesDate" and the continuation as the settings hold them.
    store::ImportState importState() const;
    // Writes `state` over "newestCasesDate" and the continuation keys, in one write.
    void setImportState(const store::ImportState &state);

    // The stored continuation, if there is one that belongs to the current "newestCasesDate".
    std::optional<Continuation> continuation() const;
    // The update reached the end of the data: `newestDate` (when present) becomes
    // "newestCasesDate" and any continuation is dropped, in one write.
    void finishRun(const std::optional<std::string> &newestDate);
    // The update stopped at its page limit: the next one goes on from `next`.
    void setContinuation(const Continuation &next);

private:
    std::unique_ptr<QSettings> open() const;

    QString m_file;
};

} // namespace tessaly::importer
