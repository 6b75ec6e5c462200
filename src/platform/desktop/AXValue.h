#pragma once

#include "platform/desktop/AXElement.h"
#include "platform/desktop/AXError.h"
#include "platform/desktop/Geometry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tarvello::platform {

struct AXURL {
    std::string absoluteString;
    bool operator==(const AXURL&) const = default;
};

using AXElementList = std::vector<AXElement>;

// One attribute value as an application hands it over. Booleans and numbers are distinct kinds,
// as are URLs and plain text; points, sizes and rectangles are geometry values.
struct AXValue {
    using Storage = std::variant<bool, std::int64_t, double, std::string, AXURL, AXElement,
                                 AXElementList, DesktopPoint, Size, DesktopRect>;
    Storage storage;

    AXValue() : storage(false) {}
    AXValue(bool value) : storage(value) {}
    AXValue(int value) : storage(static_cast<std::int64_t>(value)) {}
    AXValue(std::int64_t value) : storage(value) {}
    AXValue(double value) : storage(value) {}
    AXValue(const char* value) : storage(std::string(value)) {}
    AXValue(std::string value) : storage(std::move(value)) {}
    AXValue(AXURL value) : storage(std::move(value)) {}
    AXValue(AXElement value) : storage(std::move(value)) {}
    AXValue(AXElementList value) : storage(std::move(value)) {}
    AXValue(DesktopPoint value) : storage(value) {}
    AXValue(Size value) : storage(value) {}
    AXValue(DesktopRect value) : storage(value) {}

    template <class T>
    bool is() const {
        return std::holds_alternative<T>(storage);
    }
    template <class T>
    const T* get() const {
        return std::get_if<T>(&storage);
    }

    bool operator==(const AXValue&) const = default;
};

// The answer to an attribute read: a code, and a value that may be missing even on success.
struct AXAttributeResult {
    AXError error = AXError::success;
    std::optional<AXValue> value;

    bool succeeded() const { return error == AXError::success; }

    template <class T>
    const T* get() const {
        return succeeded() && value ? value->get<T>() : nullptr;
    }
    std::optional<AXElement> element() const {
        if (auto* found = get<AXElement>(); found && !found->isNull()) {
            return *found;
        }
        return std::nullopt;
    }
    std::optional<std::string> string() const {
        if (auto* found = get<std::string>()) {
            return *found;
        }
        return std::nullopt;
    }
};

// A read of several attributes in one call. Each slot holds the attribute's value, or the error
// the application answered for that attribute alone; the call as a whole may fail too.
struct AXMultipleAttributeResult {
    AXError error = AXError::success;
    std::optional<std::vector<AXAttributeResult>> values;

    bool succeeded() const { return error == AXError::success && values.has_value(); }
};

struct AXSettableResult {
    AXError error = AXError::success;
    bool settable = false;
};

struct AXElementResult {
    AXError error = AXError::success;
    AXElement element;
};

struct AXActionNamesResult {
    AXError error = AXError::success;
    std::vector<std::string> names;
};

struct AXWindowNumberResult {
    AXError error = AXError::success;
    std::uint32_t windowNumber = 0;
};

} // namespace tarvello::platform
