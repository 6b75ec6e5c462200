#include "platform/sim/ScenarioReading.h"

#include <algorithm>
#include <cmath>

namespace tarvello::platform {

inline namespace scenarioreading {

[[noreturn]] void fail(const std::string& path, const std::string& problem) {
    throw ScenarioError(path + ": " + problem);
}

std::string member(const std::string& path, const std::string& key) {
    return path.empty() ? key : path + "." + key;
}

std::string item(const std::string& path, std::size_t index) {
    return path + "[" + std::to_string(index) + "]";
}

void requireObject(const Json& object, const std::string& path) {
    if (!object.is_object()) {
        fail(path.empty() ? "scenario" : path, "expected an object");
    }
}

void checkKeys(const Json& object, const std::string& path,
               std::initializer_list<const char*> allowed) {
    requireObject(object, path);
    for (const auto& item : object.items()) {
        const auto& key = item.key();
        if (std::none_of(allowed.begin(), allowed.end(),
                         [&](const char* name) { return key == name; })) {
            fail(member(path, key), "unknown key");
        }
    }
}

bool boolean(const Json& value, const std::string& path) {
    if (!value.is_boolean()) {
        fail(path, "expected true or false");
    }
    return value.get<bool>();
}

double number(const Json& value, const std::string& path) {
    if (!value.is_number()) {
        fail(path, "expected a number");
    }
    return value.get<double>();
}

std::int64_t integer(const Json& value, const std::string& path) {
    return integerOf<std::int64_t>(value, path);
}

std::uint64_t positive(const Json& value, const std::string& path, std::uint64_t maximum) {
    return wholeNumber<std::uint64_t>(value, path, 1, maximum);
}

// Timeouts and latencies past an hour would only push virtual time towards its end.
constexpr double longestWait = 3600;

double seconds(const Json& value, const std::string& path, bool zeroAllowed) {
    auto result = number(value, path);
    if (result > longestWait || result < 0 || (result == 0 && !zeroAllowed)) {
        fail(path, std::string("expected a number of seconds ") +
                       (zeroAllowed ? "from 0" : "above 0") + " to " +
                       std::to_string(static_cast<int>(longestWait)));
    }
    return result;
}

std::string text(const Json& value, const std::string& path) {
    if (!value.is_string()) {
        fail(path, "expected a text");
    }
    return value.get<std::string>();
}

std::vector<double> numbers(const Json& value, const std::string& path, std::size_t count) {
    if (!value.is_array() || value.size() != count) {
        fail(path, "expected an array of " + std::to_string(count) + " numbers");
    }
    std::vector<double> result;
    for (std::size_t index = 0; index < count; ++index) {
        result.push_back(number(value[index], item(path, index)));
    }
    return result;
}

// Origins and sizes in points, far beyond any screen yet small enough that sums and products
// of them stay exact and finite.
constexpr double farthestCoordinate = 1e7;

std::vector<double> coordinates(const Json& value, const std::string& path, std::size_t count) {
    auto values = numbers(value, path, count);
    for (std::size_t index = 0; index < count; ++index) {
        if (!(std::abs(values[index]) <= farthestCoordinate)) {
            fail(item(path, index), "expected a coordinate from -10000000 to 10000000");
        }
    }
    return values;
}

DesktopRect rect(const Json& value, const std::string& path) {
    auto values = coordinates(value, path, 4);
    return DesktopRect{values[0], values[1], values[2], values[3]};
}

const Json* find(const Json& object, const char* key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::optional<std::string> optionalText(const Json& object, const char* key,
                                        const std::string& path) {
    auto* value = find(object, key);
    return value ? std::optional(text(*value, member(path, key))) : std::nullopt;
}

} // namespace scenarioreading

} // namespace tarvello::platform
