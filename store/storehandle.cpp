// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "storehandle.h"

#include "storenotifier.h"

namespace tessaly::store {

std::string StoreHandle::unresolvedErrorMessage(const StoreError &error)
{
    return "Unresolved error " + std::string(error.what()) + ", " + error.details();
}

void StoreHandle::reset() const
{
    // The tool context serialises its callers itself, so the importer resets it from its own
    // thread instead of waiting for the UI thread.
    m_container->toolContext().reset();
    Q_EMIT m_container->notifier().wasReset();
}

} // namespace tessaly::store
