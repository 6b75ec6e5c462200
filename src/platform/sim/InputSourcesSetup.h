#pragma once

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <vector>

namespace tarvello::platform {

// One keyboard input source of the simulated desktop. `layout` names a fixture layout
// ("us" or "french"); none gives a source without a key layout.
struct InputSourceSetup {
    std::string identifier;
    std::optional<std::string> layout;

    bool operator==(const InputSourceSetup&) const = default;
};

// A scenario's "inputSources" section: sources added to the standard ones, and the source
// selected at start (an empty "selected" selects none).
struct InputSourcesSetup {
    std::vector<InputSourceSetup> sources;
    std::optional<std::optional<std::string>> selected;

    // On failure `error` names the place and the problem ("inputSources.sources[1].layout: ...").
    static std::optional<InputSourcesSetup> fromJSON(const nlohmann::json& section,
                                                     std::string& error);
};

} // namespace tarvello::platform
