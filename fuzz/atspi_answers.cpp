// What other applications answer over the accessibility bus about their objects: role names,
// state sets, extents, names, action lists, child lists and errors, in any shape a peer can
// send. The input is a tree of typed values for each answer of one object's record.

#include "FuzzDBusValues.h"
#include "FuzzSupport.h"
#include "platform/atspi/AtSpiNode.h"
#include "platform/atspi/AtSpiReference.h"
#include "platform/atspi/AtSpiVocabulary.h"

#include <cmath>
#include <cstring>

using namespace tarvello::platform;
using tarvello::fuzz::require;

namespace {

// One object's answers, each a reply of values or an error.
DBusReply readReply(tarvello::fuzz::FuzzBytes& in) {
    DBusReply answer;
    if (in.byte() % 5 == 0) {
        const char* names[] = {
            "org.freedesktop.DBus.Error.NoReply", "org.freedesktop.DBus.Error.UnknownObject",
            "org.freedesktop.DBus.Error.UnknownMethod", "org.freedesktop.DBus.Error.Failed", ""};
        answer.error = DBusError{names[in.byte() % 5], in.bytes()};
        return answer;
    }
    for (auto count = in.byte() % 3; count > 0; --count) {
        answer.values.push_back(tarvello::fuzz::readDBusValue(in));
    }
    return answer;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tarvello::fuzz::FuzzBytes in(tarvello::fuzz::textOf(data, size));
    bool relative = in.byte() % 2 == 1;
    DBusReply replies[atSpiNodeCallCount];
    for (auto& reply : replies) {
        reply = readReply(in);
    }
    auto read = atSpiNodeFrom(replies, relative);
    require(read.node.has_value() == (read.outcome == AtSpiOutcome::answered),
            "an answered record has its object");
    if (read.node) {
        const auto& node = *read.node;
        if (node.extents) {
            require(std::isfinite(node.extents->x) && std::isfinite(node.extents->y) &&
                        node.extents->width > 1 && node.extents->height > 1,
                    "extents read have an area");
        }
        require(node.actions.size() == node.keyBindings.size(), "one key binding per action");
        require(node.relativeToWindow == relative, "the record says how it is placed");
        auto mapping = axRoleOf(node.roleName, node.states);
        require(mapping.role != nullptr && *mapping.role != '\0', "every role name has a role");
        for (const auto& action : node.actions) {
            if (auto name = axActionOf(action)) {
                require(*name != nullptr, "an action's name is a name");
            }
        }
    }
    // A list of children.
    for (const auto& reference : atSpiReferencesIn(readReply(in))) {
        require(!reference.isNull(), "a child is an object");
    }
    return 0;
}
