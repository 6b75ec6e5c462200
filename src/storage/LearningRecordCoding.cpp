#include "storage/LearningRecordCoding.h"

#include "platform/text/ISO8601.h"
#include "platform/text/Normalization.h"

#include <cmath>
#include <limits>

namespace tarvello::learningcoding {

using nlohmann::json;

void fail(std::string* error, std::string message) {
    if (error) {
        *error = std::move(message);
    }
}

namespace {

const json* member(const json& object, const char* key, std::string* error) {
    auto found = object.find(key);
    if (found == object.end()) {
        fail(error, std::string("missing key \"") + key + "\"");
        return nullptr;
    }
    return &*found;
}

void wrongKind(std::string* error, const char* key, const char* expected) {
    fail(error, std::string("\"") + key + "\" is not " + expected);
}

} // namespace

bool requireObject(const json& json, std::string* error) {
    if (!json.is_object()) {
        fail(error, "expected an object");
        return false;
    }
    return true;
}

std::optional<std::string> requiredText(const json& object, const char* key, std::string* error) {
    auto value = member(object, key, error);
    if (!value) {
        return std::nullopt;
    }
    if (!value->is_string()) {
        wrongKind(error, key, "a text");
        return std::nullopt;
    }
    return value->get<std::string>();
}

std::optional<std::int64_t> requiredInteger(const json& object, const char* key,
                                            std::string* error) {
    auto value = member(object, key, error);
    if (!value) {
        return std::nullopt;
    }
    if (value->is_number_integer() && !value->is_number_unsigned()) {
        return value->get<std::int64_t>();
    }
    if (value->is_number_unsigned() &&
        value->get<std::uint64_t>() <=
            static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return static_cast<std::int64_t>(value->get<std::uint64_t>());
    }
    // A whole number written as 5.0 is still that number.
    if (value->is_number_float()) {
        double number = value->get<double>();
        if (std::trunc(number) == number && number >= -9223372036854775808.0 &&
            number < 9223372036854775808.0) {
            return static_cast<std::int64_t>(number);
        }
    }
    wrongKind(error, key, "a 64-bit whole number");
    return std::nullopt;
}

bool optionalDate(const json& object, const char* key, std::optional<platform::Date>& date,
                  std::string* error) {
    date.reset();
    auto found = object.find(key);
    if (found == object.end() || found->is_null()) {
        return true;
    }
    if (found->is_string()) {
        date = platform::dateFromISO8601(found->get<std::string>());
    }
    if (!date) {
        wrongKind(error, key, "an ISO 8601 date");
        return false;
    }
    return true;
}

std::size_t canonicalTextHash(std::string_view text) {
    return std::hash<std::string>{}(platform::normalizedNFC(text));
}

} // namespace tarvello::learningcoding
