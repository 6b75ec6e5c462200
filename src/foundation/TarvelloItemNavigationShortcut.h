#pragma once

#include "foundation/TarvelloRecordedKey.h"
#include "platform/desktop/KeyCodes.h"

#include <optional>

#include <nlohmann/json_fwd.hpp>

namespace tarvello {

// The keys that move the bar selection or the current window item.
struct TarvelloItemNavigationShortcut {
    TarvelloRecordedKey left;
    TarvelloRecordedKey right;

    static TarvelloItemNavigationShortcut makeDefault() {
        return {{platform::KeyCode::leftBracket, "["}, {platform::KeyCode::rightBracket, "]"}};
    }

    bool operator==(const TarvelloItemNavigationShortcut&) const = default;

    // {"left": key, "right": key}; none unless both keys decode.
    nlohmann::json toJSON() const;
    static std::optional<TarvelloItemNavigationShortcut> fromJSON(const nlohmann::json& json);
};

} // namespace tarvello
