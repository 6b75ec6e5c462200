#pragma once

#include "platform/text/UUID.h"

#include <optional>
#include <vector>

namespace tarvello {

// Which row of the active tab had the keyboard focus before its list was rebuilt.
struct StashDetailFocusRestoreContext {
    std::optional<platform::UUID> itemID;
    std::optional<int> index;
};

// The row an arrow moves the focus to among `count` rows: one step from `current`, kept inside
// the list; from no row, the first for a step down and the last for a step up. None without
// rows.
std::optional<int> stashDetailSteppedRow(std::optional<int> current, int step, int count);

// The row that takes the focus back after a rebuild that shows `itemIDs`: the row of the same
// item wherever it moved, else the same position kept inside the list; none when the context
// names neither (or there are no rows).
std::optional<int> stashDetailRestoredRow(const StashDetailFocusRestoreContext& context,
                                          const std::vector<platform::UUID>& itemIDs);

} // namespace tarvello
