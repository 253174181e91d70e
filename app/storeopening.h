// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "store/container.h"

#include <filesystem>
#include <memory>
#include <optional>

namespace tessaly {

// The store as the application finds it at start-up.
struct OpenedStore {
    // The open store, or null when it cannot be opened.
    std::shared_ptr<store::Container> container;
    // Why it could not be opened read-write (also set when it opened read-only instead).
    std::optional<store::StoreError> error;
    // The file is there but is not a usable database (cut off, overwritten, not SQLite): moving
    // it aside and starting afresh would help.
    bool damaged = false;
};

// Opens the store at `file` read-write, creating it when missing. A store that exists but cannot
// be written (the file, its folder or its disk is read-only) opens read-only, for viewing, with
// the reason as the container's readOnlyReason().
OpenedStore openStore(const std::filesystem::path &file);

// Renames the damaged store `file` (and its journal files, when present) to
// "<name>.damaged-<yyyyMMdd-HHmmss>" beside it, never deleting anything, and returns the new
// path of the store file. Throws store::StoreError when it cannot.
std::filesystem::path moveDamagedStoreAside(const std::filesystem::path &file);

// Offers, in a window, to move the damaged store `file` aside and start afresh, and does so when
// the user agrees; false when the user quits or the store cannot be moved (said on standard error).
bool recoverDamagedStore(const std::filesystem::path &file, const store::StoreError &error);

// Opens the application's store at its default location. A damaged store is reported
// ("Unresolved error ..." on standard error) and the user is offered to move it aside and start
// afresh; a store that cannot be written opens read-only. Returns null, having reported why, when
// the program cannot go on.
std::shared_ptr<store::Container> openApplicationStore();

} // namespace tessaly
