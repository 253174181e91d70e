#include "app/storeopening.h"

#include "app/storerecovery.h"
#include "store/persistencecontroller.h"

#include <iostream>

#include <QDateTime>

#include <sqlite3.h>

#include <system_error>

#include <unistd.h>

namespace tessaly {

namespace {

bool isDamage(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

bool isWriteRefusal(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM;
}

} // namespace

OpenedStore openStore(const std::filesystem::path &file)
{
    OpenedStore opened;
    // SQLite would open a file it may not write as if it could, and fail only at the first write.
    std::error_code exists;
    if (std::filesystem::is_regular_file(file, exists) && ::access(file.c_str(), W_OK) != 0) {
        opened.error =
            store::StoreError("The store file is read-only", "{path: " + file.string() + "}", SQLITE_READONLY);
        try {
            opened.container = store::Container::open(file, store::Container::OpenMode::ReadOnly);
        } catch (const store::StoreError &readError) {
            opened.error = readError;
            opened.damaged = isDamage(readError.code());
        }
        return opened;
    }
    try {
        opened.container = store::Container::open(file);
        return opened;
    } catch (const store::StoreError &error) {
        opened.error = error;
    }
    std::error_code ec;
    const bool fileExists = std::filesystem::is_regular_file(file, ec);
    if (fileExists && isDamage(opened.error->code())) {
        opened.damaged = true;
        return opened;
    }
    if (fileExists && isWriteRefusal(opened.error->code())) {
        try {
            opened.container = store::Container::open(file, store::Container::OpenMode::ReadOnly);
        } catch (const store::StoreError &readError) {
            opened.damaged = isDamage(readError.code());
        }
    }
    return opened;
}

std::filesystem::path moveDamagedStoreAside(const std::filesystem::path &file)
{
    const std::string suffix =
        ".damaged-" + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")).toStdString();
    std::filesystem::path target = file;
    target += suffix;
    for (int n = 2; std::filesystem::exists(target); ++n) {
        target = file;
        target += suffix + "-" + std::to_string(n);
    }
    std::error_code ec;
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
        std::filesystem::path to = target;
        to += journal;
        std::filesystem::rename(from, to, ec);
        if (ec)
            throw store::StoreError("The damaged store's journal could not be moved aside: " + ec.message(),
                                    "{path: " + from.string() + "}", ec.value());
    }
    return target;
}

std::shared_ptr<store::Container> openApplicationStore()
{
    using store::PersistenceController;
    const std::filesystem::path file = store::Container::defaultLocation();
    OpenedStore opened = openStore(file);
    if (opened.damaged) {
        std::cerr << PersistenceController::unresolvedErrorMessage(*opened.error) << std::endl;
        if (!askToMoveDamagedStoreAside(file, opened.error->what()))
            return nullptr;
        try {
            const auto aside = moveDamagedStoreAside(file);
            std::cerr << "The damaged store was moved to " << aside.string() << std::endl;
        } catch (const store::StoreError &error) {
            std::cerr << PersistenceController::unresolvedErrorMessage(error) << std::endl;
            return nullptr;
        }
        opened = openStore(file);
    }
    if (!opened.container) {
        std::cerr << PersistenceController::unresolvedErrorMessage(*opened.error) << std::endl;
        return nullptr;
    }
    if (opened.container->isReadOnly())
        std::cerr << "The store " << file.string() << " cannot be written; it is open for viewing only" << std::endl;
    return opened.container;
}

} // namespace tessaly
