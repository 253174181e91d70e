// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "store/container.h"
#include "store/context.h"

#include <QByteArray>
#include <QFile>

#include <cstddef>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace tessaly::test {

// Stores `records` in one batch insert through a new background context of `container`.
inline void insertCaseRecords(store::Container &container, const std::vector<store::AreaAgeDateCases> &records)
{
    auto context = container.newBackgroundContext();
    std::size_t i = 0;
    context->batchInsert<store::AreaAgeDateCases>([&](store::AreaAgeDateCases &record) {
        if (i == records.size())
            return false;
        record = records[i++];
        return true;
    });
}

// Removes the store at `file` with its journal files, when they are there.
inline void removeStoreFiles(const std::filesystem::path &file)
{
    std::error_code ec;
    for (const char *suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(file.string() + suffix, ec);
}

// Writes a store at `file` with enough rows for many pages, then overwrites everything after its
// first page with noise (the header and the schema stay): the file opens, and the first read of a
// table finds it damaged. False when the file could not be written.
inline bool writeStoreWithDamagedPages(const std::filesystem::path &file)
{
    {
        auto container = store::Container::open(file);
        auto context = container->newBackgroundContext();
        int n = 0;
        context->batchInsert<store::AreaCodeName>([&](store::AreaCodeName &r) {
            r = {"E" + std::to_string(100000 + n), "Area " + std::to_string(n)};
            return ++n <= 5000;
        });
        context->batchInsert<store::AreaAgeDemographics>([&](store::AreaAgeDemographics &r) {
            r = {"00_04", "E" + std::to_string(100000 + n), 100};
            return --n > 0;
        });
        container->checkpoint();
    }
    QFile damaged(QString::fromStdString(file.string()));
    if (!damaged.open(QIODevice::ReadWrite) || damaged.size() < 8 * 4096)
        return false;
    std::mt19937 random(42);
    QByteArray noise(int(damaged.size() - 4096), '\0');
    for (char &byte : noise)
        byte = char(random());
    return damaged.seek(4096) && damaged.write(noise) == noise.size();
}

} // namespace tessaly::test
