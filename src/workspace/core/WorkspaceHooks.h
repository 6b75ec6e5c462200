#pragma once

#include <cstdint>

namespace tarvello {

class WorkspaceCore;

// What the workspace coordinator, above the window model, does at the moments the core reaches.
// Each default is what the core can do alone.
class WorkspaceHooks {
public:
    virtual ~WorkspaceHooks() = default;

    // The quiet period after the last recovery activity has passed; by default the barrier is
    // simply released.
    virtual void windowOrderRecoveryQuietPeriodDidEnd(WorkspaceCore& workspace);
    // A display's stable Space snapshot is about to reach its bar: the display gets the bar its
    // Space needs (or none, in a run mode without bars). Nothing by default.
    virtual void ensureBarForScreen(std::uint32_t /*displayID*/) {}
    // Something that decides whether a bar shows may have changed. Nothing by default.
    virtual void refreshBarVisibility() {}
};

} // namespace tarvello
