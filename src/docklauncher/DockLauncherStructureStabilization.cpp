#include "docklauncher/DockLauncherStructureStabilization.h"

namespace tarvello {

using Result = DockLauncherStructureStabilization::SampleResult;

Result DockLauncherStructureStabilization::sample(const platform::DesktopRect& frame) {
    if (stability.lastFrame && *stability.lastFrame == frame) {
        if (++stability.consecutiveEqualSamples >= equalSamplesNeeded) {
            return Result::settled;
        }
    } else {
        stability = {frame, 1};
    }
    if (remainingScheduledSamples < 1) {
        return Result::exhausted;
    }
    --remainingScheduledSamples;
    return Result::sampling;
}

} // namespace tarvello
