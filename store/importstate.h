// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <optional>
#include <string>

namespace tessaly::store {

// Where an update that stopped at its page limit goes on: the next page to ask for with the same
// date filter, and the newest date of that run's first page, which becomes the newest case date
// once a later update reaches the end of the data.
struct Continuation {
    int nextPage = 0;
    std::string newestDate;
    // The newest case date the run filtered by (empty: none). A continuation is only valid while
    // the store's newest case date still holds it.
    std::string after;

    friend bool operator==(const Continuation &, const Continuation &) = default;
};

// How far the case-data updates have brought this store. It is kept in the store itself, so a
// store that is new, emptied, moved aside or replaced starts again from the beginning of the data.
struct ImportState {
    // The newest case date of the last update that reached the end of the data.
    std::optional<std::string> newestCasesDate;
    std::optional<Continuation> continuation;
    // The store holds case rows written by a version that kept this state only in the settings:
    // the settings describe it, and the next update takes them over (see Container::importState()).
    bool keptInSettings = false;

    friend bool operator==(const ImportState &, const ImportState &) = default;
};

} // namespace tessaly::store
