// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "notificationcenter.h"

#include <vector>

namespace tessaly {

// Keeps callbacks in a map keyed by token, behind one mutex, and runs those whose name equals the
// posted one. Tokens only grow, so matching observers run in the order they were added.
NotificationCenter::Token NotificationCenter::addObserver(std::string name, std::function<void()> observer)
{
    std::lock_guard lock(m_mutex);
    const Token token = m_next++;
    m_observers.emplace(token, Entry{std::move(name), std::move(observer)});
    return token;
}

void NotificationCenter::removeObserver(Token token)
{
    std::lock_guard lock(m_mutex);
    m_observers.erase(token);
}

void NotificationCenter::post(const std::string &name)
{
    std::vector<std::function<void()>> matching;
    {
        std::lock_guard lock(m_mutex);
        for (const auto &[token, entry] : m_observers)
            if (entry.name == name)
                matching.push_back(entry.observer);
    }
    // The lock is released by now, so an observer may add, remove or post without deadlock.
    for (auto &observer : matching)
        observer();
}

} // namespace tessaly
