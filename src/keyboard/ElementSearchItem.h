#pragma once

#include "platform/desktop/Geometry.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tarvello {

// One result of an element search, as the bar's search field and the search panel list it.
struct ElementSearchItem {
    std::string title;
    std::string subtitle;
    std::string role;
    std::vector<std::string> metadata;               // short tags
    std::optional<platform::ScreenRect> targetFrame; // global, y up
    std::function<void()> activate;                  // run when the user chooses the item
};

using ElementSearchCancelHandler = std::function<void(bool)>;
using ElementSearchSelectionHandler = std::function<void(const std::optional<ElementSearchItem>&)>;

} // namespace tarvello
