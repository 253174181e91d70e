// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "persistencecontroller.h"

#include "notificationcenter.h"

namespace tessaly::store {

std::string PersistenceController::unresolvedErrorMessage(const StoreError &error)
{
    return "Unresolved error " + std::string(error.what()) + ", " + error.details();
}

void PersistenceController::reset() const
{
    // The tool context serialises its callers itself, so the importer resets it from its own
    // thread instead of waiting for the UI thread.
    m_container->toolContext().reset();
    m_container->notificationCenter().post(resetNotification);
}

} // namespace tessaly::store
