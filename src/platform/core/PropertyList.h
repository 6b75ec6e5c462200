#pragma once

#include "platform/core/PropertyValue.h"

#include <optional>
#include <string>
#include <string_view>

namespace tarvello::platform {

// Property-list files in either format, converted to and from PropertyValue.
//
// What the format cannot hold is refused rather than mangled: a text or dictionary key with a NUL
// or invalid UTF-8, or nesting deeper than `maximumDepth`. Binary files keep every date exactly
// (any double, as the format holds it). XML keeps whole seconds within 32-bit seconds around the
// reference date (late 1932 to early 2069); a date outside is written as the nearest end.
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
