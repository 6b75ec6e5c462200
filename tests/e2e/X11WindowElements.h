#pragma once

// Elements of another application's window as the end-to-end runs look for them over the
// accessibility bus.

#include "platform/desktop/AXReads.h"
#include "platform/desktop/Accessibility.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace tarvello::testing {

// Every element under `window`, breadth first, that `matches`: at most `most`, among the first
// 3,000 visited.
inline std::vector<platform::AXElement>
windowElements(const platform::AXElement& window,
               const std::function<bool(const platform::AXElement&)>& matches,
               std::size_t most = 3000) {
    auto& ax = platform::Accessibility::current();
    std::vector<platform::AXElement> found;
    std::deque<platform::AXElement> queue{window};
    for (std::size_t visited = 0; !queue.empty() && visited < 3000; ++visited) {
        auto element = queue.front();
        queue.pop_front();
        if (matches(element)) {
            found.push_back(element);
            if (found.size() == most) {
                break;
            }
        }
        for (auto& child :
             platform::copyElementsAttribute(ax, element, platform::AXAttribute::children)) {
            queue.push_back(child);
        }
    }
    return found;
}

// An element's value as a number, whole or not.
inline std::optional<double> numberValue(const platform::AXElement& element) {
    auto answer = platform::Accessibility::current().copyAttributeValue(
        element, platform::AXAttribute::value);
    if (auto* whole = answer.get<std::int64_t>()) {
        return double(*whole);
    }
    auto* number = answer.get<double>();
    return number ? std::optional(*number) : std::nullopt;
}

} // namespace tarvello::testing
