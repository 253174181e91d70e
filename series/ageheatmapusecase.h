// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "series/ageheatmap.h"

#include <QObject>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace tessaly::store {
class DatabaseWorker;
class RequestChannel;
} // namespace tessaly::store

namespace tessaly::series {

// The weekly case rates per age band of one area, for the area details screen. Lives on the UI
// thread; its published map changes there only. The database worker reads the area's rows and
// builds the map from them; every later commit of case rows builds it again. The newest request
// wins: a superseded one publishes nothing. Destroying it cuts it off from the worker.
class AgeHeatMapUseCase : public QObject {
    Q_OBJECT

public:
    // Starts nothing.
    explicit AgeHeatMapUseCase(store::DatabaseWorker &worker, QObject *parent = nullptr);
    ~AgeHeatMapUseCase() override;

    const std::string &areaCode() const { return m_areaCode; }
    // Stores the code and reads the area's map again, even when the code is unchanged. An empty
    // code empties the map at once and reads nothing.
    void setAreaCode(std::string areaCode);
    // The current map: every band in band order, the weeks newest first.
    const AgeHeatMap &heatMap() const { return m_heatMap; }

    // Asks the worker for the map of the current area again. Does nothing without an area.
    void refetch();

Q_SIGNALS:
    void areaCodeChanged();
    void heatMapChanged();
    // The newest request's result has been published (also when it changed nothing).
    void heatMapUpdated();
    // The newest request's read failed; the published map stays as it was.
    void fetchFailed(const QString &description);

private:
    void publish(std::uint64_t request, AgeHeatMap map);
    void failFetch(std::uint64_t request, const QString &description);

    store::DatabaseWorker &m_worker;
    std::shared_ptr<store::RequestChannel> m_channel;
    std::string m_areaCode;
    AgeHeatMap m_heatMap;
};

} // namespace tessaly::series
