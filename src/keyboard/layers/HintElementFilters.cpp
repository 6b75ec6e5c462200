#include "keyboard/layers/HintElementScan.h"

#include "platform/core/Clock.h"
#include "platform/desktop/AXNames.h"
#include "platform/desktop/AXReads.h"

#include <algorithm>

namespace tarvello {

using platform::AXElement;

namespace {

double area(const platform::ScreenRect& rect) {
    return rect.width * rect.height;
}

bool wraps(const HintElement& wrapper, const HintElement& other) {
    const auto& w = wrapper.frameCocoa;
    const auto& o = other.frameCocoa;
    return o.minX() >= w.minX() - 2 && o.minY() >= w.minY() - 2 && o.maxX() <= w.maxX() + 2 &&
           o.maxY() <= w.maxY() + 2 && area(w) > 1.05 * area(o) && 0.5 * area(w) <= area(o);
}

constexpr int ancestorsCompared = 8;

// Whether `target` is `start` or one of its first seven ancestors.
bool chainReaches(platform::Accessibility& ax, AXElement start, const AXElement& target) {
    auto current = std::optional<AXElement>(std::move(start));
    for (int compared = 0; current && compared < ancestorsCompared; ++compared) {
        if (*current == target) {
            return true;
        }
        ax.setMessagingTimeout(*current, hintScanMessagingTimeout);
        current = platform::copyElementAttribute(ax, *current, platform::AXAttribute::parent);
    }
    return false;
}

bool isOccluded(platform::Accessibility& ax, const AXElement& systemWide,
                const HintElement& element, HintScanProfile profile) {
    if (profile == HintScanProfile::webContentNeverOccluded && element.isWebContent) {
        return false;
    }
    auto hit = ax.elementAtPosition(systemWide, static_cast<float>(element.axCenter.x),
                                    static_cast<float>(element.axCenter.y));
    if (hit.error != platform::AXError::success || hit.element.isNull()) {
        return false;
    }
    if (chainReaches(ax, hit.element, element.element)) {
        return false;
    }
    ax.setMessagingTimeout(element.element, hintScanMessagingTimeout);
    auto parent =
        platform::copyElementAttribute(ax, element.element, platform::AXAttribute::parent);
    return !(parent && chainReaches(ax, *parent, hit.element));
}

} // namespace

std::vector<HintElement> dropWrappingWebElements(std::vector<HintElement> elements) {
    if (elements.size() < 2) {
        return elements;
    }
    std::vector<bool> dropped(elements.size(), false);
    for (std::size_t w = 0; w < elements.size(); ++w) {
        if (!elements[w].isWebContent) {
            continue;
        }
        for (std::size_t o = 0; o < elements.size() && !dropped[w]; ++o) {
            dropped[w] = o != w && wraps(elements[w], elements[o]);
        }
    }
    std::vector<HintElement> kept;
    kept.reserve(elements.size());
    for (std::size_t index = 0; index < elements.size(); ++index) {
        if (!dropped[index]) {
            kept.push_back(std::move(elements[index]));
        }
    }
    return kept;
}

std::vector<HintElement> dropOverlappingElements(std::vector<HintElement> elements) {
    std::stable_sort(elements.begin(), elements.end(), [](const auto& a, const auto& b) {
        return area(a.frameCocoa) < area(b.frameCocoa);
    });
    std::vector<HintElement> accepted;
    for (auto& element : elements) {
        const bool overlaps =
            std::any_of(accepted.begin(), accepted.end(), [&](const HintElement& other) {
                const double smaller = std::min(area(element.frameCocoa), area(other.frameCocoa));
                return element.frameCocoa.intersectionArea(other.frameCocoa) >= 0.5 * smaller;
            });
        if (!overlaps) {
            accepted.push_back(std::move(element));
        }
    }
    return accepted;
}

std::vector<HintElement> dropOccludedElements(std::vector<HintElement> elements,
                                              HintScanProfile profile, HintDisplayRange range) {
    if (elements.empty()) {
        return elements;
    }
    auto& ax = platform::Accessibility::current();
    auto systemWide = ax.systemWideElement();
    ax.setMessagingTimeout(systemWide, hintScanMessagingTimeout);
    auto& clock = platform::Clock::current();
    const double deadline = clock.uptime() + HintScanLimits::forRange(range).occlusionBudget;
    std::vector<HintElement> kept;
    kept.reserve(elements.size());
    for (auto& element : elements) {
        // Past the budget the rest stay untested rather than dropped.
        if (clock.uptime() >= deadline || !isOccluded(ax, systemWide, element, profile)) {
            kept.push_back(std::move(element));
        }
    }
    return kept;
}

} // namespace tarvello
