#pragma once

#include "platform/sim/Scenario.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tarvello::platform {

// The pieces the scenario reader is made of, named as plainly as file-local names for the
// Scenario files (the only ones to include this). A failure throws ScenarioError, which
// Scenario::parse turns into its error text.
inline namespace scenarioreading {

using Json = nlohmann::json;

struct ScenarioError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void fail(const std::string& path, const std::string& problem);
std::string member(const std::string& path, const std::string& key);
std::string item(const std::string& path, std::size_t index);
void requireObject(const Json& object, const std::string& path);
void checkKeys(const Json& object, const std::string& path,
               std::initializer_list<const char*> allowed);
bool boolean(const Json& value, const std::string& path);
double number(const Json& value, const std::string& path);
std::int64_t integer(const Json& value, const std::string& path);
std::uint64_t positive(const Json& value, const std::string& path, std::uint64_t maximum);
double seconds(const Json& value, const std::string& path, bool zeroAllowed);
std::string text(const Json& value, const std::string& path);
std::vector<double> numbers(const Json& value, const std::string& path, std::size_t count);
std::vector<double> coordinates(const Json& value, const std::string& path, std::size_t count);
DesktopRect rect(const Json& value, const std::string& path);
const Json* find(const Json& object, const char* key);
std::optional<std::string> optionalText(const Json& object, const char* key,
                                        const std::string& path);

// A whole number within [minimum, maximum], compared before any conversion so that nothing
// out of range wraps into range.
template <class T>
T wholeNumber(const Json& value, const std::string& path, T minimum, T maximum) {
    auto refuse = [&] {
        fail(path, "expected a whole number from " + std::to_string(minimum) + " to " +
                       std::to_string(maximum));
    };
    if (!value.is_number_integer()) {
        refuse();
    }
    if (value.is_number_unsigned()) {
        auto result = value.get<std::uint64_t>();
        if (std::cmp_less(result, minimum) || std::cmp_greater(result, maximum)) {
            refuse();
        }
        return static_cast<T>(result);
    }
    auto result = value.get<std::int64_t>();
    if (std::cmp_less(result, minimum) || std::cmp_greater(result, maximum)) {
        refuse();
    }
    return static_cast<T>(result);
}

// Any whole number that the type holds.
template <class T>
T integerOf(const Json& value, const std::string& path) {
    return wholeNumber<T>(value, path, std::numeric_limits<T>::min(),
                          std::numeric_limits<T>::max());
}

// The desktop's pieces.
PropertyValue propertyValue(const Json& value, const std::string& path);
ActivationPolicy activationPolicy(const Json& value, const std::string& path);
WindowSetup window(const Json& object, const std::string& path);
ApplicationSetup application(const Json& object, const std::string& path);
DisplaySetup display(const Json& object, const std::string& path);

void checkReferences(const Scenario& scenario);

TimelineStep timelineStep(const Json& step, const std::string& path);

} // namespace scenarioreading

} // namespace tarvello::platform
