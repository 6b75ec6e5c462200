#pragma once

#include "platform/desktop/AXElement.h"
#include "platform/text/UUID.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

namespace tarvello {

// What entering the window-command layer changed in an application: when
// `shouldRestoreEnhancedUserInterface` is set, "AXEnhancedUserInterface" was switched off and
// must be switched on again. The element keeps its messaging timeout.
struct WindowCommandEnhancedAccessibilityLease {
    std::int32_t processIdentifier = 0;
    platform::AXElement applicationElement;
    bool shouldRestoreEnhancedUserInterface = false;
};

// Ties every window-command request to one activation of scroll mode and one entry into the
// window layer (a generation). Shared by the main thread and the window-command queue; every
// field but the identifier is read and written under the token's lock, held for a few field
// accesses only.
class WindowCommandSessionToken final {
public:
    struct Fields {
        bool isCancelled = false;
        std::uint64_t nextWindowLayerGeneration = 0;
        std::optional<std::uint64_t> activeWindowLayerGeneration;
        std::set<std::uint64_t> preparedWindowLayerGenerations;
        std::set<std::uint64_t> failedWindowLayerGenerations;
        std::map<std::uint64_t, WindowCommandEnhancedAccessibilityLease>
            enhancedAccessibilityLeases;
    };

    // Names this token's entries in the recovery store.
    const platform::UUID recoveryIdentifier = platform::UUID::random();

    template <class F>
    auto withLock(F&& access) {
        std::lock_guard guard(lock_);
        return access(fields_);
    }

    // Once set, the token accepts nothing more.
    void cancel();
    bool isCancelled();

    // The next generation, now the active one; none once cancelled.
    std::optional<std::uint64_t> openWindowLayerGeneration();
    // The generation is no longer the active one (nothing when a newer one is).
    void closeWindowLayerGeneration(std::uint64_t generation);
    // Not cancelled, and the generation is the active one.
    bool isCurrent(std::uint64_t generation);

    // Records a successful preparation of the active generation; false (nothing changed) when
    // the generation was closed or the token cancelled meanwhile.
    bool markPrepared(const WindowCommandEnhancedAccessibilityLease& lease,
                      std::uint64_t generation);
    void markFailed(std::uint64_t generation);
    // Every command checks it: prepared, not failed, still active, not cancelled.
    bool isPrepared(std::uint64_t generation);

private:
    std::mutex lock_;
    Fields fields_;
};

using WindowCommandSessionTokenPtr = std::shared_ptr<WindowCommandSessionToken>;

} // namespace tarvello
