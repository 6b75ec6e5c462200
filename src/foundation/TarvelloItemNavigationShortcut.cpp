#include "foundation/TarvelloItemNavigationShortcut.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

namespace tarvello {

namespace {

std::optional<std::uint16_t> keyCodeFromJSON(const nlohmann::json& code) {
    constexpr auto maximum = std::numeric_limits<std::uint16_t>::max();
    if (code.is_number_unsigned() && code.get<std::uint64_t>() <= maximum) {
        return static_cast<std::uint16_t>(code.get<std::uint64_t>());
    }
    if (code.is_number_integer() && code.get<std::int64_t>() >= 0 &&
        code.get<std::int64_t>() <= maximum) {
        return static_cast<std::uint16_t>(code.get<std::int64_t>());
    }
    if (code.is_number_float()) {
        auto value = code.get<double>();
        if (value >= 0 && value <= maximum && value == std::floor(value)) {
            return static_cast<std::uint16_t>(value);
        }
    }
    return std::nullopt;
}

} // namespace

nlohmann::json TarvelloRecordedKey::toJSON() const {
    return {{"keyCode", keyCode}, {"displayName", displayName}};
}

std::optional<TarvelloRecordedKey> TarvelloRecordedKey::fromJSON(const nlohmann::json& json) {
    if (!json.is_object()) {
        return std::nullopt;
    }
    auto code = json.find("keyCode");
    auto name = json.find("displayName");
    if (code == json.end() || name == json.end() || !name->is_string()) {
        return std::nullopt;
    }
    auto keyCode = keyCodeFromJSON(*code);
    if (!keyCode) {
        return std::nullopt;
    }
    return TarvelloRecordedKey{*keyCode, name->get<std::string>()};
}

nlohmann::json TarvelloItemNavigationShortcut::toJSON() const {
    return {{"left", left.toJSON()}, {"right", right.toJSON()}};
}

std::optional<TarvelloItemNavigationShortcut>
TarvelloItemNavigationShortcut::fromJSON(const nlohmann::json& json) {
    if (!json.is_object() || !json.contains("left") || !json.contains("right")) {
        return std::nullopt;
    }
    auto left = TarvelloRecordedKey::fromJSON(json.at("left"));
    auto right = TarvelloRecordedKey::fromJSON(json.at("right"));
    if (!left || !right) {
        return std::nullopt;
    }
    return TarvelloItemNavigationShortcut{*left, *right};
}

} // namespace tarvello
