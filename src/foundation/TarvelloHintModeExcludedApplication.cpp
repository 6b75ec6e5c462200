#include "foundation/TarvelloHintModeExcludedApplication.h"

#include <nlohmann/json.hpp>

namespace tarvello {

nlohmann::json TarvelloHintModeExcludedApplication::toJSON() const {
    nlohmann::json json = {{"bundlePath", bundlePath}, {"displayName", displayName}};
    if (bundleIdentifier) {
        json["bundleIdentifier"] = *bundleIdentifier;
    }
    return json;
}

std::optional<TarvelloHintModeExcludedApplication>
TarvelloHintModeExcludedApplication::fromJSON(const nlohmann::json& json) {
    if (!json.is_object()) {
        return std::nullopt;
    }
    auto path = json.find("bundlePath");
    auto name = json.find("displayName");
    if (path == json.end() || !path->is_string() || name == json.end() || !name->is_string()) {
        return std::nullopt;
    }
    TarvelloHintModeExcludedApplication application{std::nullopt, path->get<std::string>(),
                                                    name->get<std::string>()};
    if (auto identifier = json.find("bundleIdentifier");
        identifier != json.end() && !identifier->is_null()) {
        if (!identifier->is_string()) {
            return std::nullopt;
        }
        application.bundleIdentifier = identifier->get<std::string>();
    }
    return application;
}

std::vector<TarvelloHintModeExcludedApplication> TarvelloHintModeExcludedApplication::deduplicated(
    const std::vector<TarvelloHintModeExcludedApplication>& applications) {
    std::vector<TarvelloHintModeExcludedApplication> kept;
    for (const auto& candidate : applications) {
        bool duplicate = false;
        for (const auto& earlier : kept) {
            bool sameIdentifier = candidate.bundleIdentifier && earlier.bundleIdentifier &&
                                  *candidate.bundleIdentifier == *earlier.bundleIdentifier;
            if (sameIdentifier || candidate.bundlePath == earlier.bundlePath) {
                duplicate = true;
                break;
            }
        }
        if (!duplicate) {
            kept.push_back(candidate);
        }
    }
    return kept;
}

std::optional<platform::PropertyData> TarvelloHintModeExcludedApplication::encodeList(
    const std::vector<TarvelloHintModeExcludedApplication>& applications) {
    auto array = nlohmann::json::array();
    for (const auto& application : applications) {
        array.push_back(application.toJSON());
    }
    try {
        auto text = array.dump();
        return platform::PropertyData(text.begin(), text.end());
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

std::vector<TarvelloHintModeExcludedApplication>
TarvelloHintModeExcludedApplication::decodeList(const platform::PropertyData& data) {
    auto json = nlohmann::json::parse(data.begin(), data.end(), nullptr, false);
    std::vector<TarvelloHintModeExcludedApplication> applications;
    if (!json.is_array()) {
        return applications;
    }
    for (const auto& element : json) {
        if (auto application = fromJSON(element)) {
            applications.push_back(std::move(*application));
        }
    }
    return applications;
}

} // namespace tarvello

std::size_t std::hash<tarvello::TarvelloHintModeExcludedApplication>::operator()(
    const tarvello::TarvelloHintModeExcludedApplication& application) const {
    std::size_t seed = application.bundleIdentifier
                           ? std::hash<std::string>{}(*application.bundleIdentifier)
                           : 0x9e3779b97f4a7c15ULL;
    for (const auto* text : {&application.bundlePath, &application.displayName}) {
        seed ^= std::hash<std::string>{}(*text) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    }
    return seed;
}
