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

// Whether every answer of one search came in time.
struct Answers {
    bool inTime = true;

    // Answers what it was given, kept.
    DBusReply note(DBusReply reply) {
        inTime = inTime && outcomeOf(reply) != AtSpiOutcome::timedOut;
        return reply;
    }
    std::vector<AtSpiNodeRead> note(std::vector<AtSpiNodeRead> reads) {
        for (const auto& read : reads) {
            inTime = inTime && read.outcome != AtSpiOutcome::timedOut;
        }
        return reads;
    }
};

// A toolkit that names no orientation is read by the bar's shape.
bool isHorizontal(const AtSpiNode& bar) {
    if (AtSpiState::has(bar.states, AtSpiState::horizontal) ||
        AtSpiState::has(bar.states, AtSpiState::vertical)) {
        return AtSpiState::has(bar.states, AtSpiState::horizontal);
    }
    return bar.extents && bar.extents->width > bar.extents->height;
}

std::vector<AtSpiReference> childrenOf(const AtSpiBus& bus, const AtSpiReference& object,
                                       double timeout, Answers& answers) {
    auto count = answers.note(
        bus.call(object, "org.freedesktop.DBus.Properties", "Get",
                 {std::string(scrollAccessibleInterface), std::string("ChildCount")}, timeout));
    auto children =
        count.succeeded() && !count.values.empty() ? count.values.front().integer() : std::nullopt;
    if (!children || *children <= 0 || *children > mostAreaChildren) {
        return {};
    }
    return atSpiReferencesIn(
        answers.note(bus.call(object, scrollAccessibleInterface, "GetChildren", {}, timeout)));
}

// The scroll bars among an object's children; a toolkit may keep each in a holder of its own.
AtSpiScrollBars barsAmong(const AtSpiBus& bus, const AtSpiReference& object, double timeout,
                          Answers& answers, int depth = 0) {
    AtSpiScrollBars bars;
    auto children = childrenOf(bus, object, timeout, answers);
    auto reads = answers.note(readAtSpiNodes(bus, children, timeout));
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
            auto held = barsAmong(bus, children[index], timeout, answers, depth + 1);
            bars.vertical = bars.vertical ? bars.vertical : held.vertical;
            bars.horizontal = bars.horizontal ? bars.horizontal : held.horizontal;
        }
    }
    return bars;
}

std::optional<AtSpiReference> windowAt(const AtSpiBus& bus, const AtSpiReference& application,
                                       DesktopPoint point, double timeout, Answers& answers) {
    auto windows = atSpiReferencesIn(
        answers.note(bus.call(application, scrollAccessibleInterface, "GetChildren", {}, timeout)));
    auto reads = answers.note(readAtSpiNodes(bus, windows, timeout));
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
    Answers answers;
    AtSpiScrollBars none;
    auto application = bus.applicationOf(processIdentifier, timeout);
    none.onBus = application.has_value();
    auto window =
        application ? windowAt(bus, *application, rootPixel, timeout, answers) : std::nullopt;
    std::vector<AtSpiReference> chain;
    std::set<AtSpiReference> seen;
    if (window) {
        chain.push_back(*window);
        seen.insert(*window);
    }
    for (int level = 0; window && level < deepestLevel && answers.inTime; ++level) {
        const auto& reply =
            answers.note(bus.call(chain.back(), "org.a11y.atspi.Component", "GetAccessibleAtPoint",
                                  {std::int32_t(std::lround(rootPixel.x)),
                                   std::int32_t(std::lround(rootPixel.y)), scrollScreenCoordinates},
                                  timeout));
        auto next =
            reply.values.empty() ? std::nullopt : AtSpiReference::from(reply.values.front());
        if (!next || !seen.insert(*next).second) {
            break;
        }
        chain.push_back(*next);
    }
    // An application that did not answer in time is not asked again and again.
    for (auto object = chain.rbegin(); object != chain.rend() && answers.inTime; ++object) {
        auto bars = barsAmong(bus, *object, timeout, answers);
        if (bars.vertical || bars.horizontal) {
            bars.onBus = true;
            return bars;
        }
    }
    none.answered = answers.inTime;
    return none;
}

std::optional<AtSpiScrollRange> readAtSpiScrollRange(const AtSpiBus& bus, const AtSpiReference& bar,
                                                     double timeout) {
    std::vector<DBusMethodCall> calls;
    for (const char* name : {"CurrentValue", "MinimumValue", "MaximumValue"}) {
        calls.push_back({bar.bus,
                         bar.path,
                         "org.freedesktop.DBus.Properties",
                         "Get",
                         {std::string(scrollValueInterface), std::string(name)}});
    }
    auto replies = bus.connection().callAll(calls, timeout);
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

void setAtSpiScrollValue(const AtSpiBus& bus, const AtSpiReference& bar, double value) {
    bus.connection().sendAll(
        {{bar.bus,
          bar.path,
          "org.freedesktop.DBus.Properties",
          "Set",
          {std::string(scrollValueInterface), std::string("CurrentValue"), DBusVariant{value}}}});
}

} // namespace tarvello::platform
