#pragma once

#include "platform/core/Date.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tarvello::platform {

struct PropertyValue;
using PropertyArray = std::vector<PropertyValue>;
using PropertyDictionary = std::map<std::string, PropertyValue>;
using PropertyData = std::vector<std::uint8_t>;

// One property-list value: what the user-defaults domain and the system preference domains hold.
struct PropertyValue {
    using Storage = std::variant<bool, std::int64_t, double, std::string, PropertyData, Date,
                                 PropertyArray, PropertyDictionary>;
    Storage storage;

    PropertyValue() : storage(false) {}
    PropertyValue(bool value) : storage(value) {}
    PropertyValue(int value) : storage(static_cast<std::int64_t>(value)) {}
    PropertyValue(std::int64_t value) : storage(value) {}
    PropertyValue(double value) : storage(value) {}
    PropertyValue(const char* value) : storage(std::string(value)) {}
    PropertyValue(std::string value) : storage(std::move(value)) {}
    PropertyValue(PropertyData value) : storage(std::move(value)) {}
    PropertyValue(Date value) : storage(value) {}
    PropertyValue(PropertyArray value) : storage(std::move(value)) {}
    PropertyValue(PropertyDictionary value) : storage(std::move(value)) {}

    template <class T>
    bool is() const {
        return std::holds_alternative<T>(storage);
    }
    template <class T>
    const T* get() const {
        return std::get_if<T>(&storage);
    }

    bool operator==(const PropertyValue&) const = default;
};

} // namespace tarvello::platform
