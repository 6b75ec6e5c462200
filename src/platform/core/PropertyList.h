#pragma once

#include "platform/core/PropertyValue.h"

#include <optional>
#include <string>
#include <string_view>

namespace tarvello::platform {

// Property-list files in either format, converted to and from PropertyValue.
//
// What the format cannot hold is refused rather than mangled: a text or dictionary key with a NUL
// or invalid UTF-8, or nesting deeper than `maximumDepth`. Dates keep microseconds in binary files
// and whole seconds in XML; a file holds 32-bit seconds around the reference date (late 1932 to
// early 2069), so dates outside are stored as the nearest end of that range.
struct PropertyList {
    enum class Format { xml, binary };

    static constexpr int maximumDepth = 256;

    // XML or binary, told apart by the content. None when the bytes are not a property list or
    // hold a value with no PropertyValue counterpart (a keyed-archive UID).
    static std::optional<PropertyValue> decode(std::string_view bytes);

    // None when `canEncode` is false.
    static std::optional<std::string> encode(const PropertyValue& value, Format format);

    static bool canEncode(const PropertyValue& value);
};

} // namespace tarvello::platform
