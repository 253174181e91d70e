// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "container.h"

#include <memory>

namespace tessaly::store {

// The owner of the store "Tessaly". Cheap to copy: copies share one container. The application
// builds one over the store it opened and hands it to whoever needs the store.
class StoreHandle {
public:
    explicit StoreHandle(std::shared_ptr<Container> container) : m_container(std::move(container)) {}

    const std::shared_ptr<Container> &container() const { return m_container; }

    // Drops what the tool context holds, then emits the store notifier's wasReset(); both on the
    // calling thread, which never waits for another thread.
    void reset() const;

    // The message the program stops with when the store cannot be opened.
    static std::string unresolvedErrorMessage(const StoreError &error);

private:
    std::shared_ptr<Container> m_container;
};

} // namespace tessaly::store
