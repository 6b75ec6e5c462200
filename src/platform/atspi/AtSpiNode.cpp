#include "platform/atspi/AtSpiNode.h"

#include <climits>

namespace tarvello::platform {

namespace {

constexpr const char* accessibleInterface = "org.a11y.atspi.Accessible";
constexpr std::uint32_t screenCoordinates = 0;
constexpr std::uint32_t windowCoordinates = 1;

const DBusValue* first(const DBusReply& reply) {
    return reply.succeeded() && !reply.values.empty() ? &reply.values.front() : nullptr;
}

} // namespace

std::uint64_t atSpiStates(const DBusValue& value) {
    auto* words = value.array();
    std::uint64_t states = 0;
    for (std::size_t index = 0; words && index < words->size() && index < 2; ++index) {
        states |= std::uint64_t((*words)[index].integer().value_or(0) & 0xFFFFFFFF) << (32 * index);
    }
    return states;
}

void addAtSpiActions(AtSpiNode& node, const DBusValue& actions) {
    auto* entries = actions.array();
    for (std::size_t index = 0; entries && index < entries->size(); ++index) {
        auto* fields = (*entries)[index].array();
        node.actions.push_back(fields && !fields->empty() ? (*fields)[0].text().value_or("") : "");
        node.keyBindings.push_back(fields && fields->size() > 2 ? (*fields)[2].text().value_or("")
                                                                : "");
    }
}

std::optional<DesktopRect> atSpiExtents(const DBusValue& value) {
    auto* fields = value.array();
    if (!fields || fields->size() != 4) {
        return std::nullopt;
    }
    std::int64_t numbers[4];
    for (int index = 0; index < 4; ++index) {
        auto number = (*fields)[index].integer();
        if (!number) {
            return std::nullopt;
        }
        numbers[index] = *number;
    }
    if (numbers[0] == INT_MIN || numbers[1] == INT_MIN || numbers[2] <= 1 || numbers[3] <= 1) {
        return std::nullopt;
    }
    return DesktopRect{double(numbers[0]), double(numbers[1]), double(numbers[2]),
                       double(numbers[3])};
}

void addAtSpiNodeCalls(const AtSpiReference& object, bool relative,
                       std::vector<DBusMethodCall>& calls) {
    calls.push_back({object.bus, object.path, accessibleInterface, "GetRoleName", {}});
    calls.push_back({object.bus, object.path, accessibleInterface, "GetState", {}});
    calls.push_back({object.bus,
                     object.path,
                     "org.a11y.atspi.Component",
                     "GetExtents",
                     {std::uint32_t(relative ? windowCoordinates : screenCoordinates)}});
    calls.push_back({object.bus,
                     object.path,
                     "org.freedesktop.DBus.Properties",
                     "Get",
                     {std::string(accessibleInterface), std::string("Name")}});
    calls.push_back({object.bus, object.path, "org.a11y.atspi.Action", "GetActions", {}});
}

AtSpiNodeRead atSpiNodeFrom(const DBusReply* reply, bool relative) {
    AtSpiNodeRead read;
    read.outcome = outcomeOf(reply[0]);
    if (read.outcome != AtSpiOutcome::answered) {
        return read;
    }
    AtSpiNode node;
    node.roleName = first(reply[0]) ? first(reply[0])->text().value_or("") : "";
    node.states = first(reply[1]) ? atSpiStates(*first(reply[1])) : 0;
    node.extents = first(reply[2]) ? atSpiExtents(*first(reply[2])) : std::nullopt;
    node.relativeToWindow = relative;
    node.name = first(reply[3]) ? first(reply[3])->text().value_or("") : "";
    if (first(reply[4])) {
        addAtSpiActions(node, *first(reply[4]));
    }
    read.node = std::move(node);
    return read;
}

std::vector<AtSpiNodeRead>
readAtSpiNodes(const AtSpiBus& bus, const std::vector<AtSpiReference>& objects, double timeout) {
    std::vector<DBusMethodCall> calls;
    calls.reserve(objects.size() * atSpiNodeCallCount);
    std::vector<bool> relative;
    relative.reserve(objects.size());
    for (const auto& object : objects) {
        relative.push_back(bus.placesRelativeToWindow(object.bus, timeout));
        addAtSpiNodeCalls(object, relative.back(), calls);
    }
    auto replies = bus.connection().callAll(calls, timeout);
    std::vector<AtSpiNodeRead> reads;
    reads.reserve(objects.size());
    for (std::size_t index = 0; index < objects.size(); ++index) {
        reads.push_back(atSpiNodeFrom(&replies[index * atSpiNodeCallCount], relative[index]));
    }
    return reads;
}

} // namespace tarvello::platform
