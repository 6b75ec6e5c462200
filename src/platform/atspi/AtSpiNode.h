#pragma once

#include "platform/atspi/AtSpiBus.h"
#include "platform/desktop/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvello::platform {

// What a scan reads of every accessible object, in one round of requests.
struct AtSpiNode {
    std::string roleName;
    std::string name;
    std::uint64_t states = 0;
    // In screen pixels, or relative to the window's content where `relativeToWindow`; none
    // when the toolkit answers a placeholder.
    std::optional<DesktopRect> extents;
    bool relativeToWindow = false;
    // The toolkit's action names and key bindings, in the toolkit's order.
    std::vector<std::string> actions;
    std::vector<std::string> keyBindings;
};

struct AtSpiNodeRead {
    AtSpiOutcome outcome = AtSpiOutcome::answered;
    std::optional<AtSpiNode> node;
};

// Extents that mean "none": the minimum integer, negative sizes or an empty area.
std::optional<DesktopRect> atSpiExtents(const DBusValue& value);
// A state set as it arrives ("au", two words, low word first).
std::uint64_t atSpiStates(const DBusValue& value);
// Adds the action names and key bindings of a "GetActions" answer ("a(sss)").
void addAtSpiActions(AtSpiNode& node, const DBusValue& actions);

// The requests of one object's record, in the order `atSpiNodeFrom` reads their answers.
inline constexpr std::size_t atSpiNodeCallCount = 5;
void addAtSpiNodeCalls(const AtSpiReference& object, bool relative,
                       std::vector<DBusMethodCall>& calls);
AtSpiNodeRead atSpiNodeFrom(const DBusReply* replies, bool relative);

// Reads every object's record with all requests in flight at once, so the round takes about
// as long as one request.
std::vector<AtSpiNodeRead>
readAtSpiNodes(const AtSpiBus& bus, const std::vector<AtSpiReference>& objects, double timeout);

} // namespace tarvello::platform
