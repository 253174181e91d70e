#pragma once

#include "container.h"

#include <memory>

namespace tessaly::store {

// The owner of the store "Tessaly". Cheap to copy: copies share one container.
class PersistenceController {
public:
    static constexpr const char *resetNotification = "PersistenceControllerReset";

    // The process-wide controller over the store at Container::defaultLocation(), opened on first
    // use. When the store cannot be opened the program stops with "Unresolved error ...".
    static const PersistenceController &shared();
    // Makes `controller` the process-wide one. Only before the first call of shared().
    static void installShared(PersistenceController controller);

    explicit PersistenceController(std::shared_ptr<Container> container) : m_container(std::move(container)) {}

    const std::shared_ptr<Container> &container() const { return m_container; }

    // Resets the view context on the main thread (waiting for it), then posts
    // "PersistenceControllerReset" on the calling thread.
    void reset() const;

    // The message the program stops with when the store cannot be opened.
    static std::string unresolvedErrorMessage(const StoreError &error);

private:
    std::shared_ptr<Container> m_container;
};

} // namespace tessaly::store
