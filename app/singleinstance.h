// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>

#include <filesystem>
#include <memory>

namespace tessaly {

// One running application per store. The first instance holds a lock file beside the store and
// listens on a local socket named after it; a later start asks it to raise its window instead of
// opening the store a second time.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        Claimed,       // this is the only instance: go on
        OtherRaised,   // another instance runs and was asked to raise its window
        OtherUnreached // another instance holds the store but did not answer
    };

    explicit SingleInstance(const std::filesystem::path &storeFile, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Takes the store for this instance, or reaches the instance that has it. Call once, before
    // the store is opened.
    Claim claim();

    // The name of the local socket of the instance that holds `storeFile`.
    static QString serverName(const std::filesystem::path &storeFile);

Q_SIGNALS:
    // Another start asked this instance to show its window.
    void raiseRequested();

private:
    bool askRunningInstanceToRaise();

    std::filesystem::path m_storeFile;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer m_server;
};

} // namespace tessaly
