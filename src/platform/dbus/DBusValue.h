#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tarvello::platform {

struct DBusObjectPath {
    std::string value;

    bool operator==(const DBusObjectPath&) const = default;
};

// A value received over the bus, free of the toolkit's types. Signed integers of every width
// arrive as 64-bit signed, unsigned ones (bytes too) as 64-bit unsigned; variants are unwrapped;
// structures arrive as arrays; dictionary keys as text.
class DBusValue {
public:
    using Array = std::vector<DBusValue>;
    using Dictionary = std::map<std::string, DBusValue, std::less<>>;
    using Storage = std::variant<std::monostate, bool, std::int64_t, std::uint64_t, double,
                                 std::string, DBusObjectPath, Array, Dictionary>;

    DBusValue() = default;
    template <class T>
    requires std::is_constructible_v<Storage, T> DBusValue(T value) : storage_(std::move(value)) {}

    const Storage& storage() const { return storage_; }

    std::optional<bool> boolean() const;
    // Any integer that fits.
    std::optional<std::int64_t> integer() const;
    std::optional<double> number() const;
    // Text or an object path.
    std::optional<std::string> text() const;
    const Array* array() const { return std::get_if<Array>(&storage_); }
    const Dictionary* dictionary() const { return std::get_if<Dictionary>(&storage_); }
    // The entry of a dictionary, or null.
    const DBusValue* member(std::string_view key) const;

    bool operator==(const DBusValue&) const = default;

private:
    Storage storage_;
};

// A value sent over the bus inside a structure, typed as the receiving method expects it
// ("ai" and "a{ss}" keep their element types when empty).
using DBusBasicArgument =
    std::variant<bool, std::int32_t, std::uint32_t, std::int64_t, std::uint64_t, double,
                 std::string, DBusObjectPath, std::vector<std::string>, std::vector<std::int32_t>,
                 std::map<std::string, std::string>>;

// A structure argument ("(aiia{ss})"), one level deep.
struct DBusStructure {
    std::vector<DBusBasicArgument> fields;
};

// A value sent wrapped in a variant ("v"), as a property's new value is.
struct DBusVariant {
    DBusBasicArgument value;
};

// A dictionary of values of any type ("a{sv}", hints and options), typed even when empty.
using DBusVariantDictionary = std::map<std::string, DBusVariant>;

// A value sent over the bus, typed as the receiving method expects it.
using DBusArgument = std::variant<bool, std::int32_t, std::uint32_t, std::int64_t, std::uint64_t,
                                  double, std::string, DBusObjectPath, std::vector<std::string>,
                                  std::vector<std::int32_t>, std::map<std::string, std::string>,
                                  DBusStructure, DBusVariant, DBusVariantDictionary>;

struct DBusError {
    std::string name;
    std::string message;
};

// What a method call answered: its values, or the error (a time-out and a lost bus are errors
// too).
struct DBusReply {
    std::vector<DBusValue> values;
    std::optional<DBusError> error;

    bool succeeded() const { return !error; }
};

} // namespace tarvello::platform
