#pragma once

#include "platform/dbus/DBusValue.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

namespace tarvello::fuzz {

// Reads a fuzzer's input front to back; past its end every byte is 0.
class FuzzBytes {
public:
    explicit FuzzBytes(std::string_view input) : input_(input) {}

    std::uint8_t byte() {
        auto result = input_.empty() ? 0 : static_cast<std::uint8_t>(input_.front());
        input_.remove_prefix(input_.empty() ? 0 : 1);
        return result;
    }
    std::uint64_t word() {
        std::uint64_t result = 0;
        for (int index = 0; index < 8; ++index) {
            result = result << 8 | byte();
        }
        return result;
    }
    // A length byte, then as many bytes as are left of it.
    std::string bytes() {
        auto count = std::min<std::size_t>(byte(), input_.size());
        std::string result(input_.substr(0, count));
        input_.remove_prefix(count);
        return result;
    }

private:
    std::string_view input_;
};

// A tree of the values a peer may send, at most eight deep: a byte picks each value's kind
// (none, boolean, signed, unsigned, double, text, object path, array, dictionary). Each leaf
// passes through `leaf(value)`, which may read more bytes and returns the value to keep.
template <class Leaf>
platform::DBusValue readDBusValue(FuzzBytes& in, Leaf& leaf, int depth = 0) {
    using platform::DBusValue;
    switch (in.byte() % 9) {
    case 1:
        return leaf(DBusValue(in.byte() % 2 == 1));
    case 2:
        return leaf(DBusValue(static_cast<std::int64_t>(in.word())));
    case 3:
        return leaf(DBusValue(in.word()));
    case 4: {
        double number = 0;
        auto bits = in.word();
        std::memcpy(&number, &bits, sizeof number);
        return leaf(DBusValue(number));
    }
    case 5:
        return leaf(DBusValue(in.bytes()));
    case 6:
        return leaf(DBusValue(platform::DBusObjectPath{in.bytes()}));
    case 7: {
        if (depth >= 8) {
            return {};
        }
        DBusValue::Array items(in.byte() % 6);
        for (auto& item : items) {
            item = readDBusValue(in, leaf, depth + 1);
        }
        return items;
    }
    case 8: {
        if (depth >= 8) {
            return {};
        }
        DBusValue::Dictionary entries;
        for (auto count = in.byte() % 6; count > 0; --count) {
            auto key = in.bytes();
            entries.insert_or_assign(std::move(key), readDBusValue(in, leaf, depth + 1));
        }
        return entries;
    }
    default:
        return {};
    }
}

inline platform::DBusValue readDBusValue(FuzzBytes& in) {
    auto same = [](platform::DBusValue value) { return value; };
    return readDBusValue(in, same);
}

} // namespace tarvello::fuzz
