#include "stash/StashDetailFocus.h"

#include <algorithm>

namespace tarvello {

std::optional<int> stashDetailSteppedRow(std::optional<int> current, int step, int count) {
    if (count <= 0) {
        return std::nullopt;
    }
    if (!current || *current < 0 || *current >= count) {
        return step < 0 ? count - 1 : 0;
    }
    return std::clamp(*current + step, 0, count - 1);
}

std::optional<int> stashDetailRestoredRow(const StashDetailFocusRestoreContext& context,
                                          const std::vector<platform::UUID>& itemIDs) {
    if (itemIDs.empty()) {
        return std::nullopt;
    }
    if (context.itemID) {
        auto found = std::find(itemIDs.begin(), itemIDs.end(), *context.itemID);
        if (found != itemIDs.end()) {
            return static_cast<int>(found - itemIDs.begin());
        }
    }
    if (context.index) {
        return std::clamp(*context.index, 0, static_cast<int>(itemIDs.size()) - 1);
    }
    return std::nullopt;
}

} // namespace tarvello
