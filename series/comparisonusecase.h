// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "series/comparison.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tessaly::store {
class DatabaseWorker;
class RequestChannel;
} // namespace tessaly::store

namespace tessaly::series {

// The comparison of a few areas for a choice of age bands, for the compare screen. Lives on the
// UI thread; its published values change there only. The database worker reads the comparison;
// every later commit of case rows reads it again. The newest request wins: a superseded one
// publishes nothing. Destroying it cuts it off from the worker.
class ComparisonUseCase : public QObject {
    Q_OBJECT

public:
    // Starts nothing.
    explicit ComparisonUseCase(store::DatabaseWorker &worker, QObject *parent = nullptr);
    ~ComparisonUseCase() override;

    const std::vector<std::string> &areaCodes() const { return m_areaCodes; }
    const std::vector<std::string> &ages() const { return m_ages; }
    // Each call stores the choice and reads the comparison again. Codes that fail the checks of
    // checkComparedCodes() publish their error at once, without a read.
    void setQuery(std::vector<std::string> areaCodes, std::vector<std::string> ages);

    // The newest comparison read; absent before the first one and after an error.
    const std::optional<Comparison> &comparison() const { return m_comparison; }
    // Why the newest request gave no comparison; absent when it gave one.
    const std::optional<ComparisonError> &error() const { return m_error; }

    // Asks the worker for the comparison of the current choice again. Does nothing before
    // setQuery() or while the codes fail the checks.
    void refetch();

Q_SIGNALS:
    void comparisonChanged();
    // The newest request's result has been published (also when it changed nothing).
    void comparisonUpdated();
    // The newest request's read failed; the published values stay as they were.
    void fetchFailed(const QString &description);

private:
    void publish(std::uint64_t request, std::variant<Comparison, ComparisonError> result);
    void failFetch(std::uint64_t request, const QString &description);

    store::DatabaseWorker &m_worker;
    std::shared_ptr<store::RequestChannel> m_channel;
    std::vector<std::string> m_areaCodes;
    std::vector<std::string> m_ages;
    bool m_hasQuery = false;
    std::optional<Comparison> m_comparison;
    std::optional<ComparisonError> m_error;
};

} // namespace tessaly::series
