#pragma once

#include "platform/desktop/Geometry.h"

#include <cstdint>
#include <optional>

namespace tarvello {

// Consecutive reads of the program's Dock tile that gave the identical frame.
struct DockLauncherStructureFrameStability {
    std::optional<platform::DesktopRect> lastFrame;
    int consecutiveEqualSamples = 0;
    bool operator==(const DockLauncherStructureFrameStability&) const = default;
};

// A tile frame read once is not trusted: it is read again 0.08 s apart, up to six more times,
// until two consecutive reads agree. The interceptor schedules the reads; this counts them.
struct DockLauncherStructureStabilization {
    static constexpr int scheduledSamples = 6;
    static constexpr int equalSamplesNeeded = 2;
    static constexpr double sampleIntervalSeconds = 0.08;

    enum class SampleResult : std::uint8_t {
        settled,
        // Read the tile again after the interval.
        sampling,
        // No reads left: the Dock counts as moving.
        exhausted,
    };

    std::uint64_t generation = 0;
    DockLauncherStructureFrameStability stability;
    int remainingScheduledSamples = scheduledSamples;

    SampleResult sample(const platform::DesktopRect& frame);
};

} // namespace tarvello
