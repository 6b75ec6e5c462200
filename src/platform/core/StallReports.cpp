#include "platform/core/StallReports.h"

#include <cmath>

namespace tarvello::platform {

std::string StallReports::describe(const Stall& stall) {
    auto text = std::to_string(std::llround(stall.seconds * 1000)) + " ms";
    if (stall.cpuSeconds) {
        text += " (" + std::to_string(std::llround(*stall.cpuSeconds * 1000)) + " ms of CPU)";
    }
    return text + ", running " + stall.place;
}

std::optional<std::string> StallReports::stalled(double uptime, double seconds,
                                                 const std::string& place,
                                                 std::optional<double> cpuSeconds) {
    Stall stall{seconds, place, cpuSeconds};
    if (lastLineAt_ && uptime - *lastLineAt_ < interval_) {
        if (heldBackCount_ == 0 || seconds > longestHeldBack_.seconds) {
            longestHeldBack_ = stall;
        }
        ++heldBackCount_;
        return std::nullopt;
    }
    lastLineAt_ = uptime;
    auto line = "main thread stalled " + describe(stall);
    if (auto held = heldBack()) {
        line += " (" + *held + ")";
    }
    return line;
}

std::optional<std::string> StallReports::heldBack() {
    if (heldBackCount_ == 0) {
        return std::nullopt;
    }
    auto line = std::to_string(heldBackCount_) + " more since the last line, the longest " +
                describe(longestHeldBack_);
    heldBackCount_ = 0;
    longestHeldBack_ = {};
    return line;
}

} // namespace tarvello::platform
