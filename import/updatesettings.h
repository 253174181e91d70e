#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <string>

class QSettings;

namespace tessaly::importer {

// Where an update that stopped at its page limit goes on: the next page to ask for with the same
// date filter, and the newest date of that run's first page, which becomes "newestCasesDate" once
// a later update reaches the end of the data.
struct Continuation {
    int nextPage = 0;
    std::string newestDate;
    // The "newestCasesDate" the run filtered by (empty: none). A continuation is only valid while
    // that setting still holds it.
    std::string after;

    friend bool operator==(const Continuation &, const Continuation &) = default;
};

// The settings the case-data update keeps: "caseDataEndpoint", "newestCasesDate" and, beside it,
// the continuation of an update that stopped at its page limit.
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
