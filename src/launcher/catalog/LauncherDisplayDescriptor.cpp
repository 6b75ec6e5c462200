#include "launcher/catalog/LauncherDisplayDescriptor.h"

#include <cmath>
#include <unordered_set>

namespace tarvello {

bool LauncherDisplayDescriptor::isOrderedBefore(const LauncherDisplayDescriptor& a,
                                                const LauncherDisplayDescriptor& b) {
    if (std::abs(a.frame.minX() - b.frame.minX()) > 1) {
        return a.frame.minX() < b.frame.minX();
    }
    if (std::abs(a.frame.minY() - b.frame.minY()) > 1) {
        return a.frame.minY() < b.frame.minY();
    }
    return a.displayID < b.displayID;
}

std::vector<LauncherDisplayDescriptor>
LauncherDisplayDescriptor::orderedUnique(const std::vector<LauncherDisplayDescriptor>& displays) {
    std::vector<LauncherDisplayDescriptor> ordered;
    std::unordered_set<std::uint32_t> seen;
    for (const auto& display : displays) {
        if (seen.insert(display.displayID).second) {
            ordered.push_back(display);
        }
    }
    // The tolerance makes the order intransitive, which std::stable_sort does not allow; a plain
    // insertion sort stays well defined and stable for the handful of displays there are.
    for (std::size_t i = 1; i < ordered.size(); ++i) {
        auto display = ordered[i];
        std::size_t j = i;
        while (j > 0 && isOrderedBefore(display, ordered[j - 1])) {
            ordered[j] = ordered[j - 1];
            --j;
        }
        ordered[j] = display;
    }
    return ordered;
}

std::optional<std::uint32_t> LauncherDisplayDescriptor::preferredDisplayID(
    std::optional<std::uint32_t> lastPresented, std::optional<std::uint32_t> current,
    std::optional<std::uint32_t> main, const std::vector<LauncherDisplayDescriptor>& displays) {
    const auto ordered = orderedUnique(displays);
    for (const auto& candidate : {lastPresented, current, main}) {
        if (!candidate) {
            continue;
        }
        for (const auto& display : ordered) {
            if (display.displayID == *candidate) {
                return candidate;
            }
        }
    }
    if (ordered.empty()) {
        return std::nullopt;
    }
    return ordered.front().displayID;
}

std::optional<std::uint32_t>
LauncherDisplayDescriptor::nextDisplayID(std::optional<std::uint32_t> current,
                                         const std::vector<LauncherDisplayDescriptor>& displays) {
    const auto ordered = orderedUnique(displays);
    if (ordered.size() < 2) {
        return std::nullopt;
    }
    if (current) {
        for (std::size_t i = 0; i < ordered.size(); ++i) {
            if (ordered[i].displayID == *current) {
                return ordered[(i + 1) % ordered.size()].displayID;
            }
        }
    }
    return ordered.front().displayID;
}

} // namespace tarvello
