#pragma once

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
};

} // namespace tarvello
