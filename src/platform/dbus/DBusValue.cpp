#include "platform/dbus/DBusValue.h"

#include <limits>

namespace tarvello::platform {

std::optional<bool> DBusValue::boolean() const {
    if (auto value = std::get_if<bool>(&storage_)) {
        return *value;
    }
    return std::nullopt;
}

std::optional<std::int64_t> DBusValue::integer() const {
    if (auto value = std::get_if<std::int64_t>(&storage_)) {
        return *value;
    }
    if (auto value = std::get_if<std::uint64_t>(&storage_);
        value && *value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return static_cast<std::int64_t>(*value);
    }
    return std::nullopt;
}

std::optional<double> DBusValue::number() const {
    if (auto value = std::get_if<double>(&storage_)) {
        return *value;
    }
    if (auto value = std::get_if<std::int64_t>(&storage_)) {
        return static_cast<double>(*value);
    }
    if (auto value = std::get_if<std::uint64_t>(&storage_)) {
        return static_cast<double>(*value);
    }
    return std::nullopt;
}

std::optional<std::string> DBusValue::text() const {
    if (auto value = std::get_if<std::string>(&storage_)) {
        return *value;
    }
    if (auto value = std::get_if<DBusObjectPath>(&storage_)) {
        return value->value;
    }
    return std::nullopt;
}

const DBusValue* DBusValue::member(std::string_view key) const {
    auto entries = dictionary();
    if (!entries) {
        return nullptr;
    }
    auto found = entries->find(key);
    return found == entries->end() ? nullptr : &found->second;
}

} // namespace tarvello::platform
