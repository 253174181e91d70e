// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <stdexcept>
#include <string>

namespace tessaly::store {

// An error reported by the store. `what()` is the description; `details()` describes the
// circumstances (file, SQLite result code, statement) the way a user-information dictionary would.
class StoreError : public std::runtime_error {
public:
    StoreError(std::string description, std::string details, int code = 0)
        : std::runtime_error(std::move(description)), m_details(std::move(details)), m_code(code)
    {
    }
    const std::string &details() const { return m_details; }
    int code() const { return m_code; }

private:
    std::string m_details;
    int m_code;
};

// Whether an SQLite result code says the file is damaged: not a database, or malformed pages.
bool isDamage(int sqliteCode);
inline bool isDamage(const StoreError &error)
{
    return isDamage(error.code());
}

} // namespace tessaly::store
