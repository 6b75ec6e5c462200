#pragma once

#include "launcher/panel/LauncherPanelContentModel.h"
#include "platform/desktop/Pasteboard.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tarvello {

inline constexpr const char* launcherSidebarReorderPasteboardType =
    platform::PasteboardTypes::launcherSidebarReorder;

// The source row a reorder drag carries: an optional sign, decimal digits and nothing else;
// none on anything else or an overflow.
std::optional<int> parseLauncherSidebarReorderRow(std::string_view text);

// What the sidebar's rows drag: the files tab's user folders move among themselves (the order
// is stored), and rows that stand for a file or folder leave the panel as that file. A drop
// re-derives everything from the current rows, so a reload during the drag cannot move the
// wrong folder. Main thread.
class LauncherSidebarDrag final {
public:
    LauncherSidebarDrag(LauncherPanelContentModel& model, std::function<void()> reloadSidebar)
        : model_(model), reloadSidebar_(std::move(reloadSidebar)) {}

    // A user folder of the files tab, outside demo mode.
    bool canReorderSidebarRow(int row) const;
    // The file or folder the row stands for, as a path.
    std::optional<std::string> sidebarRowDragURL(int row) const;
    // The row just after the last user folder on the files tab (0 without one); -1 elsewhere.
    int userFolderDropLimit() const;
    // Stores the folders' new order and reloads; false when the folder would stay put.
    bool moveUserFolderRow(int source, int drop);

    // What a drag of the row carries; none when the row does not drag.
    std::optional<platform::PasteboardItem> pasteboardItemForRow(int row) const;
    // A drop between rows (`isAbove`) at `row` of a drag that carries `reorder`.
    bool validateDrop(const std::optional<std::string>& reorder, bool isAbove, int row) const;
    bool acceptDrop(const std::optional<std::string>& reorder, int row);

private:
    const LauncherSidebarRow* rowAt(int row) const;

    LauncherPanelContentModel& model_;
    std::function<void()> reloadSidebar_;
};

} // namespace tarvello
