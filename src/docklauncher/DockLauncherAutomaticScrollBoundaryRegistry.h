#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

namespace tarvello {

// The reasons that currently hold automatic scroll-mode entry back.
enum class DockLauncherAutomaticScrollBoundaryOwner : std::uint8_t {
    interceptedMouseCycle,
    physicalDockResolution,
    keyboardDockResolution,
    visibleLauncher,
    dockMenuInteraction,
};

// The shared, lock-guarded set of those reasons. Writers come from the tap thread and the main
// thread; readers only ask whether the set is empty. A write reports whether it turned the set
// empty or non-empty: the caller then asks the focus tracker to re-evaluate on the main queue,
// after the lock is released.
class DockLauncherAutomaticScrollBoundaryRegistry final {
public:
    static DockLauncherAutomaticScrollBoundaryRegistry& shared();

    // True when the set went from empty to non-empty; adding a present owner changes nothing.
    bool insert(DockLauncherAutomaticScrollBoundaryOwner owner);
    // True when the set went from non-empty to empty; removing an absent owner changes nothing.
    bool remove(DockLauncherAutomaticScrollBoundaryOwner owner);
    bool isEmpty() const;
    std::size_t count() const;
    bool contains(DockLauncherAutomaticScrollBoundaryOwner owner) const;

private:
    mutable std::mutex mutex_;
    std::uint8_t activeOwners_ = 0; // one bit per owner
};

} // namespace tarvello
