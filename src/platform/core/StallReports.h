#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tarvello::platform {

// What the stall watchdog says of the main thread's stalls: the first one at once, and after
// that at most one line a minute, which counts the stalls held back since the last line and
// names the longest. The held-back ones are said at the end too.
class StallReports final {
public:
    explicit StallReports(double interval = 60) : interval_(interval) {}

    // A stall of `seconds` running `place`, ended at `uptime`, in which the main thread ran
    // `cpuSeconds` (where known): the line to log now, if any.
    std::optional<std::string> stalled(double uptime, double seconds, const std::string& place,
                                       std::optional<double> cpuSeconds = std::nullopt);
    // The stalls held back since the last line, if any.
    std::optional<std::string> heldBack();

private:
    struct Stall {
        double seconds = 0;
        std::string place;
        std::optional<double> cpuSeconds;
    };

    static std::string describe(const Stall& stall);

    double interval_;
    std::optional<double> lastLineAt_;
    int heldBackCount_ = 0;
    Stall longestHeldBack_;
};

} // namespace tarvello::platform
