// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <utility>

namespace tessaly::store {

class Container;

// The right to write, held from BEGIN IMMEDIATE to COMMIT or ROLLBACK. The writers of this
// process take their turns in the order they asked: SQLite's own waiting polls, and a writer that
// commits and begins again within a few milliseconds (the importer, page after page) would
// otherwise keep another writer (the population import) waiting until its timeout. A thread
// that already holds a turn is given another at once. Movable; releases when destroyed.
class WriteTurn {
public:
    WriteTurn() = default;
    WriteTurn(WriteTurn &&other) noexcept : m_container(std::exchange(other.m_container, nullptr)) {}
    WriteTurn &operator=(WriteTurn &&other) noexcept
    {
        if (this != &other) {
            release();
            m_container = std::exchange(other.m_container, nullptr);
        }
        return *this;
    }
    ~WriteTurn() { release(); }
    void release();

private:
    friend class Container;
    explicit WriteTurn(Container *container) : m_container(container) {}
    Container *m_container = nullptr;
};

} // namespace tessaly::store
