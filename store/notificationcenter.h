// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace tessaly {

// Observers registered by notification name; post() calls each of them synchronously on the
// posting thread. Each store owns one (Container::notificationCenter()).
class NotificationCenter {
public:
    using Token = std::uint64_t;

    Token addObserver(std::string name, std::function<void()> observer);
    void removeObserver(Token token);
    void post(const std::string &name);

private:
    struct Entry {
        std::string name;
        std::function<void()> observer;
    };
    std::mutex m_mutex;
    std::map<Token, Entry> m_observers;
    Token m_next = 1;
};

} // namespace tessaly
