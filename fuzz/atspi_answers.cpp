// What other applications answer over the accessibility bus about their objects: role names,
// state sets, extents, names, action lists, child lists and errors, in any shape a peer can
// send. The input is a tree of typed values for each answer of one object's record.

#include "FuzzSupport.h"
#include "platform/atspi/AtSpiNode.h"
#include "platform/atspi/AtSpiReference.h"
#include "platform/atspi/AtSpiVocabulary.h"

#include <cmath>
#include <cstring>

using namespace tarvello::platform;
using tarvello::fuzz::require;

namespace {

class Reader {
public:
    explicit Reader(std::string_view input) : input_(input) {}

    DBusValue value(int depth = 0) {
        switch (byte() % 9) {
        case 1:
            return byte() % 2 == 1;
        case 2:
            return static_cast<std::int64_t>(word());
        case 3:
            return word();
        case 4: {
            double number = 0;
            auto bits = word();
            std::memcpy(&number, &bits, sizeof number);
            return number;
        }
        case 5:
            return bytes();
        case 6:
            return DBusObjectPath{bytes()};
        case 7:
            return depth < 8 ? array(depth) : DBusValue();
        case 8:
            return depth < 8 ? dictionary(depth) : DBusValue();
        default:
            return {};
        }
    }
    DBusReply reply() {
        DBusReply answer;
        if (byte() % 5 == 0) {
            const char* names[] = {"org.freedesktop.DBus.Error.NoReply",
                                   "org.freedesktop.DBus.Error.UnknownObject",
                                   "org.freedesktop.DBus.Error.UnknownMethod",
                                   "org.freedesktop.DBus.Error.Failed", ""};
            answer.error = DBusError{names[byte() % 5], bytes()};
            return answer;
        }
        for (auto count = byte() % 3; count > 0; --count) {
            answer.values.push_back(value());
        }
        return answer;
    }
    std::uint8_t byte() {
        auto result = input_.empty() ? 0 : static_cast<std::uint8_t>(input_.front());
        input_.remove_prefix(input_.empty() ? 0 : 1);
        return result;
    }
    std::string bytes() {
        auto count = std::min<std::size_t>(byte(), input_.size());
        std::string result(input_.substr(0, count));
        input_.remove_prefix(count);
        return result;
    }

private:
    std::uint64_t word() {
        std::uint64_t result = 0;
        for (int index = 0; index < 8; ++index) {
            result = result << 8 | byte();
        }
        return result;
    }
    DBusValue array(int depth) {
        DBusValue::Array items(byte() % 6);
        for (auto& item : items) {
            item = value(depth + 1);
        }
        return items;
    }
    DBusValue dictionary(int depth) {
        DBusValue::Dictionary entries;
        for (auto count = byte() % 6; count > 0; --count) {
            auto key = bytes();
            entries.insert_or_assign(std::move(key), value(depth + 1));
        }
        return entries;
    }

    std::string_view input_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Reader reader(tarvello::fuzz::textOf(data, size));
    bool relative = reader.byte() % 2 == 1;
    DBusReply replies[atSpiNodeCallCount];
    for (auto& reply : replies) {
        reply = reader.reply();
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
    for (const auto& reference : atSpiReferencesIn(reader.reply())) {
        require(!reference.isNull(), "a child is an object");
    }
    return 0;
}
