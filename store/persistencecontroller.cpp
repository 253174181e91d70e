#include "persistencecontroller.h"

#include "mainthread.h"
#include "notificationcenter.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>

namespace tessaly::store {

namespace {
PersistenceController openShared()
{
    try {
        return PersistenceController(Container::open(Container::defaultLocation()));
    } catch (const StoreError &error) {
        std::cerr << PersistenceController::unresolvedErrorMessage(error) << std::endl;
        std::exit(EXIT_FAILURE);
    }
}
} // namespace

namespace {
std::optional<PersistenceController> &installedShared()
{
    static std::optional<PersistenceController> installed;
    return installed;
}
} // namespace

void PersistenceController::installShared(PersistenceController controller)
{
    installedShared() = std::move(controller);
}

const PersistenceController &PersistenceController::shared()
{
    static const PersistenceController controller = installedShared() ? *installedShared() : openShared();
    return controller;
}

std::string PersistenceController::unresolvedErrorMessage(const StoreError &error)
{
    return "Unresolved error " + std::string(error.what()) + ", " + error.details();
}

void PersistenceController::reset() const
{
    auto container = m_container;
    runOnMainThread([container] { container->viewContext().reset(); });
    NotificationCenter::defaultCenter().post(resetNotification);
}

} // namespace tessaly::store
