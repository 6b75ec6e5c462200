#include "launcher/panel/LauncherSidebarDrag.h"

#include "launcher/commands/LauncherFileActions.h"
#include "launcher/commands/LauncherGlobalSidebarEntries.h"
#include "launcher/panel/LauncherDragSupport.h"
#include "platform/core/UserDefaults.h"
#include "runtime/LaunchSwitches.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace tarvello {

std::optional<int> parseLauncherSidebarReorderRow(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // from_chars alone would take a second sign and stop at trailing text.
    if (text.empty() || text.front() < '0' || text.front() > '9') {
        return std::nullopt;
    }
    long long value = 0;
    const auto* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end) {
        return std::nullopt;
    }
    if (negative) {
        value = -value;
    }
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

const LauncherSidebarRow* LauncherSidebarDrag::rowAt(int row) const {
    const auto& rows = model_.cachedSidebarRows;
    if (row < 0 || static_cast<std::size_t>(row) >= rows.size()) {
        return nullptr;
    }
    return &rows[static_cast<std::size_t>(row)];
}

bool LauncherSidebarDrag::canReorderSidebarRow(int row) const {
    const auto* shown = rowAt(row);
    const auto* action = shown ? shown->globalActionValue() : nullptr;
    return action && action->userFolderValue() && model_.activeTab == LauncherContentTab::files &&
           !isDemoModeEnabled();
}

std::optional<std::string> LauncherSidebarDrag::sidebarRowDragURL(int row) const {
    const auto* shown = isDemoModeEnabled() ? nullptr : rowAt(row);
    if (!shown) {
        return std::nullopt;
    }
    if (const auto* recent = shown->as<LauncherSidebarApplicationRecentItem>()) {
        return recent->item.url;
    }
    const auto* action = shown->globalActionValue();
    if (!action) {
        return std::nullopt;
    }
    if (const auto* folder = action->userFolderValue()) {
        return folder->url;
    }
    if (const auto* quick = action->quickActionValue()) {
        return folderURL(*quick);
    }
    return std::nullopt;
}

int LauncherSidebarDrag::userFolderDropLimit() const {
    if (model_.activeTab != LauncherContentTab::files) {
        return -1;
    }
    int limit = 0;
    const auto& rows = model_.cachedSidebarRows;
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const auto* action = rows[index].globalActionValue();
        if (action && action->userFolderValue()) {
            limit = static_cast<int>(index) + 1;
        }
    }
    return limit;
}

bool LauncherSidebarDrag::moveUserFolderRow(int source, int drop) {
    if (!canReorderSidebarRow(source)) {
        return false;
    }
    const int target = std::min(userFolderDropLimit(), std::max(drop, 0));
    if (target == source || target == source + 1) {
        return false;
    }
    std::vector<LauncherGlobalSidebarAction> actions;
    std::vector<int> rowIndices;
    for (int row = 0; row < static_cast<int>(model_.cachedSidebarRows.size()); ++row) {
        if (canReorderSidebarRow(row)) {
            actions.push_back(*rowAt(row)->globalActionValue());
            rowIndices.push_back(row);
        }
    }
    const auto found = std::find(rowIndices.begin(), rowIndices.end(), source);
    if (found == rowIndices.end()) {
        return false;
    }
    const auto from = static_cast<std::size_t>(found - rowIndices.begin());
    auto moved = actions[from];
    actions.erase(actions.begin() + static_cast<std::ptrdiff_t>(from));
    const auto reaching = std::find_if(rowIndices.begin(), rowIndices.end(),
                                       [target](int row) { return row >= target; });
    std::size_t to = actions.size();
    if (reaching != rowIndices.end()) {
        const auto position = static_cast<std::size_t>(reaching - rowIndices.begin());
        to = from < position ? position - 1 : position;
    }
    actions.insert(actions.begin() + static_cast<std::ptrdiff_t>(to), std::move(moved));
    platform::PropertyArray keys;
    for (const auto& action : actions) {
        if (auto key = action.sidebarOrderKey()) {
            keys.emplace_back(std::move(*key));
        }
    }
    platform::UserDefaults::standard().set(launcherFileTabSidebarOrderKey,
                                           platform::PropertyValue(std::move(keys)));
    if (reloadSidebar_) {
        reloadSidebar_();
    }
    return true;
}

std::optional<platform::PasteboardItem> LauncherSidebarDrag::pasteboardItemForRow(int row) const {
    platform::PasteboardItem item;
    if (canReorderSidebarRow(row)) {
        item.add(launcherSidebarReorderPasteboardType, std::to_string(row));
    }
    // Applications, installers and links never leave the panel; project packages do.
    if (const auto url = sidebarRowDragURL(row)) {
        if (const auto path = launcherActionableFilePath(*url)) {
            writeLauncherFileDragPasteboard(*path, item);
        }
    }
    if (item.empty()) {
        return std::nullopt;
    }
    return item;
}

bool LauncherSidebarDrag::validateDrop(const std::optional<std::string>& reorder, bool isAbove,
                                       int row) const {
    return reorder && isAbove && model_.activeTab == LauncherContentTab::files &&
           row <= userFolderDropLimit();
}

bool LauncherSidebarDrag::acceptDrop(const std::optional<std::string>& reorder, int row) {
    const auto source = reorder ? parseLauncherSidebarReorderRow(*reorder) : std::nullopt;
    if (!source || !canReorderSidebarRow(*source)) {
        return false;
    }
    return moveUserFolderRow(*source, row);
}

} // namespace tarvello
