#include "platform/atspi/AtSpiScrollBars.h"

#include "platform/atspi/AtSpiNode.h"
#include "platform/atspi/AtSpiVocabulary.h"

#include <cmath>
#include <set>
#include <vector>

namespace tarvello::platform {

namespace {

constexpr const char* scrollAccessibleInterface = "org.a11y.atspi.Accessible";
constexpr const char* scrollValueInterface = "org.a11y.atspi.Value";
constexpr std::uint32_t scrollScreenCoordinates = 0;
// A window holds nothing deeper than this.
constexpr int deepestLevel = 48;
// An area that scrolls holds its content, its bars and a corner: an object with more children is
// a list or a box of rows, not a scrolling area, and is not read child by child.
constexpr std::int64_t mostAreaChildren = 6;

// A toolkit that names no orientation is read by the bar's shape.
bool isHorizontal(const AtSpiNode& bar) {
    if (AtSpiState::has(bar.states, AtSpiState::horizontal) ||
        AtSpiState::has(bar.states, AtSpiState::vertical)) {
        return AtSpiState::has(bar.states, AtSpiState::horizontal);
    }
    return bar.extents && bar.extents->width > bar.extents->height;
}

std::vector<AtSpiReference> childrenOf(const AtSpiBus& bus, const AtSpiReference& object,
                                       double timeout) {
    auto count = bus.property(object, scrollAccessibleInterface, "ChildCount", timeout);
    auto children = count ? count->integer() : std::nullopt;
    if (!children || *children <= 0 || *children > mostAreaChildren) {
        return {};
    }
    return atSpiReferencesIn(
        bus.call(object, scrollAccessibleInterface, "GetChildren", {}, timeout));
}

// The scroll bars among an object's children; a toolkit may keep each in a holder of its own.
AtSpiScrollBars barsAmong(const AtSpiBus& bus, const AtSpiReference& object, double timeout,
                          int depth = 0) {
    AtSpiScrollBars bars;
    auto children = childrenOf(bus, object, timeout);
    auto reads = readAtSpiNodes(bus, children, timeout);
    for (std::size_t index = 0; index < children.size(); ++index) {
        const auto& node = reads[index].node;
        if (!node || !AtSpiState::has(node->states, AtSpiState::showing)) {
            continue;
        }
        if (node->roleName == "scroll bar") {
            auto& slot = isHorizontal(*node) ? bars.horizontal : bars.vertical;
            if (!slot) {
                slot = children[index];
            }
        } else if (depth == 0 && (node->roleName == "filler" || node->roleName == "panel")) {
            auto held = barsAmong(bus, children[index], timeout, depth + 1);
            bars.vertical = bars.vertical ? bars.vertical : held.vertical;
            bars.horizontal = bars.horizontal ? bars.horizontal : held.horizontal;
        }
    }
    return bars;
}

std::optional<AtSpiReference> windowAt(const AtSpiBus& bus, const AtSpiReference& application,
                                       DesktopPoint point, double timeout) {
    auto windows = atSpiReferencesIn(
        bus.call(application, scrollAccessibleInterface, "GetChildren", {}, timeout));
    auto reads = readAtSpiNodes(bus, windows, timeout);
    std::optional<AtSpiReference> found;
    for (std::size_t index = 0; index < windows.size(); ++index) {
        const auto& node = reads[index].node;
        if (!node || !node->extents || node->relativeToWindow ||
            !AtSpiState::has(node->states, AtSpiState::showing) ||
            !node->extents->contains(point)) {
            continue;
        }
        // The active window lies over the others where they overlap.
        if (!found || AtSpiState::has(node->states, AtSpiState::active)) {
            found = windows[index];
        }
    }
    return found;
}

} // namespace

AtSpiScrollBars atSpiScrollBarsAt(AtSpiBus& bus, int processIdentifier, DesktopPoint rootPixel,
                                  double timeout) {
    auto application = bus.applicationOf(processIdentifier, timeout);
    auto window = application ? windowAt(bus, *application, rootPixel, timeout) : std::nullopt;
    if (!window) {
        return {};
    }
    std::vector<AtSpiReference> chain{*window};
    std::set<AtSpiReference> seen{*window};
    for (int level = 0; level < deepestLevel; ++level) {
        auto reply = bus.call(chain.back(), "org.a11y.atspi.Component", "GetAccessibleAtPoint",
                              {std::int32_t(std::lround(rootPixel.x)),
                               std::int32_t(std::lround(rootPixel.y)), scrollScreenCoordinates},
                              timeout);
        auto next =
            reply.values.empty() ? std::nullopt : AtSpiReference::from(reply.values.front());
        if (!next || !seen.insert(*next).second) {
            break;
        }
        chain.push_back(*next);
    }
    for (auto object = chain.rbegin(); object != chain.rend(); ++object) {
        auto bars = barsAmong(bus, *object, timeout);
        if (bars.vertical || bars.horizontal) {
            return bars;
        }
    }
    return {};
}

std::optional<AtSpiScrollRange> readAtSpiScrollRange(const AtSpiBus& bus, const AtSpiReference& bar,
                                                     double timeout) {
    auto& connection = bus.connection();
    auto replies = connection.callAll(
        {
            {bar.bus,
             bar.path,
             "org.freedesktop.DBus.Properties",
             "Get",
             {std::string(scrollValueInterface), std::string("CurrentValue")}},
            {bar.bus,
             bar.path,
             "org.freedesktop.DBus.Properties",
             "Get",
             {std::string(scrollValueInterface), std::string("MinimumValue")}},
            {bar.bus,
             bar.path,
             "org.freedesktop.DBus.Properties",
             "Get",
             {std::string(scrollValueInterface), std::string("MaximumValue")}},
        },
        timeout);
    double numbers[3] = {};
    for (std::size_t index = 0; index < 3; ++index) {
        const auto& reply = replies[index];
        auto number = reply.succeeded() && !reply.values.empty() ? reply.values.front().number()
                                                                 : std::nullopt;
        if (!number) {
            return std::nullopt;
        }
        numbers[index] = *number;
    }
    if (numbers[2] < numbers[1]) {
        return std::nullopt;
    }
    return AtSpiScrollRange{numbers[0], numbers[1], numbers[2]};
}

bool setAtSpiScrollValue(const AtSpiBus& bus, const AtSpiReference& bar, double value,
                         double timeout) {
    return bus.connection().setProperty(bar.bus, bar.path, scrollValueInterface, "CurrentValue",
                                        value, timeout);
}

} // namespace tarvello::platform
