#include "docklauncher/DockLauncherAutomaticScrollBoundaryRegistry.h"

#include <bit>

namespace tarvello {

namespace {

std::uint8_t bitOf(DockLauncherAutomaticScrollBoundaryOwner owner) {
    return static_cast<std::uint8_t>(1U << static_cast<unsigned>(owner));
}

} // namespace

DockLauncherAutomaticScrollBoundaryRegistry& DockLauncherAutomaticScrollBoundaryRegistry::shared() {
    static DockLauncherAutomaticScrollBoundaryRegistry registry;
    return registry;
}

bool DockLauncherAutomaticScrollBoundaryRegistry::insert(
    DockLauncherAutomaticScrollBoundaryOwner owner) {
    std::lock_guard lock(mutex_);
    const bool wasEmpty = activeOwners_ == 0;
    activeOwners_ |= bitOf(owner);
    return wasEmpty;
}

bool DockLauncherAutomaticScrollBoundaryRegistry::remove(
    DockLauncherAutomaticScrollBoundaryOwner owner) {
    std::lock_guard lock(mutex_);
    const bool wasEmpty = activeOwners_ == 0;
    activeOwners_ &= static_cast<std::uint8_t>(~bitOf(owner));
    return !wasEmpty && activeOwners_ == 0;
}

bool DockLauncherAutomaticScrollBoundaryRegistry::isEmpty() const {
    std::lock_guard lock(mutex_);
    return activeOwners_ == 0;
}

std::size_t DockLauncherAutomaticScrollBoundaryRegistry::count() const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::popcount(activeOwners_));
}

bool DockLauncherAutomaticScrollBoundaryRegistry::contains(
    DockLauncherAutomaticScrollBoundaryOwner owner) const {
    std::lock_guard lock(mutex_);
    return (activeOwners_ & bitOf(owner)) != 0;
}

} // namespace tarvello
