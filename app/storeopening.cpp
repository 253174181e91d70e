// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/storeopening.h"

#include "app/storerecovery.h"
#include "store/storehandle.h"

#include <iostream>

#include <QDateTime>

#include <sqlite3.h>

#include <system_error>

#include <sys/statvfs.h>
#include <unistd.h>

namespace tessaly {

namespace {

// Opens the store file, falling back to read-only when it cannot be written and to moving it aside
// when it is damaged. At start-up openApplicationStore() lets openStore() try and sort the
// failure; for damage, recoverDamagedStore() asks the user and calls moveDamagedStoreAside(),
// after which openStore() runs once more. OpenedStore carries the container, the error and the
// damage flag between these steps. Write refusals are recognised by SQLite's primary code, the low
// byte of an extended one: 1032 & 0xff is 8, SQLITE_READONLY.
bool isWriteRefusal(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM;
}

// Why `file` cannot be written, in words for the user; empty when nothing stands in the way.
std::string writeRefusal(const std::filesystem::path &file)
{
    // A bare file name has an empty parent path; "." stands for the current folder in the checks
    // below.
    const std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
    struct statvfs disk = {};
    // Checked first because access() also fails on a read-only disk, and the disk is the more
    // useful reason to give. If statvfs() itself fails, the other checks still run.
    if (::statvfs(folder.c_str(), &disk) == 0 && (disk.f_flag & ST_RDONLY))
        return "the disk that holds " + folder.string() + " is mounted read-only";
    std::error_code ec;
    if (std::filesystem::is_regular_file(file, ec) && ::access(file.c_str(), W_OK) != 0)
        return "the file " + file.string() + " is read-only";
    // SQLite keeps its journal files beside the store.
    if (std::filesystem::is_directory(folder, ec) && ::access(folder.c_str(), W_OK) != 0)
        return "its folder " + folder.string() + " cannot be written";
    return {};
}

std::shared_ptr<store::Container> openReadOnly(const std::filesystem::path &file, OpenedStore &opened)
{
    try {
        return store::Container::open(file, store::Container::OpenMode::ReadOnly);
    } catch (const store::StoreError &readError) {
        // Replaces the write refusal that openStore() recorded: when even reading fails, that
        // failure is the one to report, and it may show damage that offers recovery.
        opened.error = readError;
        opened.damaged = store::isDamage(readError);
        return nullptr;
    }
}

} // namespace

OpenedStore openStore(const std::filesystem::path &file)
{
    OpenedStore opened;
    std::error_code ec;
    // SQLite would open a file it may not write (or whose folder cannot hold its journal) as if
    // it could, and fail only at the first write.
    std::string refusal = std::filesystem::is_regular_file(file, ec) ? writeRefusal(file) : std::string();
    // A missing file has no refusal, so it comes here too and open() can create it.
    if (refusal.empty()) {
        try {
            opened.container = store::Container::open(file);
            return opened;
        } catch (const store::StoreError &error) {
            opened.error = error;
        }
        const bool fileExists = std::filesystem::is_regular_file(file, ec);
        if (fileExists && store::isDamage(*opened.error)) {
            opened.damaged = true;
            return opened;
        }
        // Read-only is tried only for a file that exists and was refused for writing. Other
        // failures go back with a null container and the error set.
        if (!fileExists || !isWriteRefusal(opened.error->code()))
            return opened;
        // The earlier check found nothing, yet SQLite was refused, so look again and otherwise use
        // SQLite's own message as the reason.
        refusal = writeRefusal(file);
        if (refusal.empty())
            refusal = opened.error->what();
    }
    // Set before openReadOnly(), which overwrites it only on failure. A store opened for viewing
    // thus has both a container and an error, so callers must test the container.
    opened.error =
        store::StoreError("The store cannot be written: " + refusal, "{path: " + file.string() + "}", SQLITE_READONLY);
    opened.container = openReadOnly(file, opened);
    if (opened.container)
        opened.container->setReadOnlyReason(refusal);
    return opened;
}

std::filesystem::path moveDamagedStoreAside(const std::filesystem::path &file)
{
    const std::string suffix =
        ".damaged-" + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")).toStdString();
    std::filesystem::path target = file;
    target += suffix;
    // The time stamp counts whole seconds, so two moves within one second would share a name, and
    // rename() would replace the earlier file. The second gets "-2", the third "-3".
    for (int n = 2; std::filesystem::exists(target); ++n) {
        target = file;
        target += suffix + "-" + std::to_string(n);
    }
    std::error_code ec;
    // The store goes first: if this fails, the journals have not been touched and the set stays
    // together.
    std::filesystem::rename(file, target, ec);
    if (ec)
        throw store::StoreError("The damaged store could not be moved aside: " + ec.message(),
                                "{path: " + file.string() + ", target: " + target.string() + "}", ec.value());
    // The journal files belong to the damaged file; a fresh store must not pick them up.
    for (const char *journal : {"-wal", "-shm"}) {
        std::filesystem::path from = file;
        from += journal;
        if (!std::filesystem::exists(from, ec))
            continue;
        // The journal's ending follows the complete new name, giving "<target>-wal", which is
        // where SQLite looks for it if the moved store is opened.
        std::filesystem::path to = target;
        to += journal;
        std::filesystem::rename(from, to, ec);
        if (ec)
            throw store::StoreError("The damaged store's journal could not be moved aside: " + ec.message(),
                                    "{path: " + from.string() + "}", ec.value());
    }
    return target;
}

bool recoverDamagedStore(const std::filesystem::path &file, const store::StoreError &error)
{
    using store::StoreHandle;
    if (!askToMoveDamagedStoreAside(file, error.what()))
        return false;
    try {
        const auto aside = moveDamagedStoreAside(file);
        std::cerr << "The damaged store was moved to " << aside.string() << std::endl;
    } catch (const store::StoreError &moveError) {
        std::cerr << StoreHandle::unresolvedErrorMessage(moveError) << std::endl;
        return false;
    }
    return true;
}

std::shared_ptr<store::Container> openApplicationStore()
{
    using store::StoreHandle;
    const std::filesystem::path file = store::Container::defaultLocation();
    OpenedStore opened = openStore(file);
    if (opened.damaged) {
        std::cerr << StoreHandle::unresolvedErrorMessage(*opened.error) << std::endl;
        if (!recoverDamagedStore(file, *opened.error))
            return nullptr;
        // Recovery is offered once per call. If this attempt finds damage again, the container is
        // null and the error is reported below.
        opened = openStore(file);
    }
    if (!opened.container) {
        std::cerr << StoreHandle::unresolvedErrorMessage(*opened.error) << std::endl;
        return nullptr;
    }
    if (opened.container->isReadOnly())
        std::cerr << "The store " << file.string() << " cannot be written (" << opened.container->readOnlyReason()
                  << "); it is open for viewing only" << std::endl;
    return opened.container;
}

} // namespace tessaly
