#pragma once

#include "bar/model/WindowListSink.h"
#include "bar/model/WindowPlacement.h"
#include "platform/core/WorkItem.h"
#include "tracking/Windows.h"
#include "workspace/TarvelloItems.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tarvello {

// What the panel does when the model asks; each may be left empty.
struct BarModelEvents {
    std::function<void()> orderFront;
    std::function<void()> rebuildSpaceStack;
    std::function<void()> scheduleStashWidthUpdate;
    std::function<void()> updateOtherSpacesToolTip;
    // Clicks the first Space button that stands for this window; false when none does.
    std::function<bool(std::uint32_t)> pressSpaceButton;
    // What a click on the window's button does.
    std::function<void(std::uint32_t)> performWindowAction;
    // Opens the context menu of the window's button.
    std::function<void(std::uint32_t)> showWindowContextMenu;
    // Whether the trailing item is enabled and shown, and clicking it.
    std::function<bool(BarFeatureItem)> isFeatureItemShown;
    std::function<void(BarFeatureItem)> pressFeatureItem;
    // The badge labels changed; the views place or hide their badges.
    std::function<void()> layoutShortcutBadges;
    // A Space button or trailing item was pressed by its label: the bar gives the keyboard up
    // as when it stops being the key window.
    std::function<void()> resignKey;
};

// The label each item of a bar shows in badge mode; an item without one is unlabelled.
struct ShortcutBadgeLabels {
    // Space buttons by the window each stands for, in the stack's order.
    std::vector<std::pair<std::uint32_t, std::string>> spaces;
    // Window buttons in the window list's order.
    std::vector<std::pair<std::uint32_t, std::string>> windows;
    std::vector<std::pair<BarFeatureItem, std::string>> features;

    bool empty() const { return spaces.empty() && windows.empty() && features.empty(); }
    bool operator==(const ShortcutBadgeLabels&) const = default;
};

// The Qt-free half of a bar: its current Space, its Space items, its window items with the held
// ghost of a vanished focused window and the remembered order, and the keyboard selection. It
// drives its window list through the sink, which must outlive it. Main thread only.
class BarModel final : public std::enable_shared_from_this<BarModel> {
public:
    // How long the item of a vanished focused window keeps its place.
    static constexpr double heldGhostDuration = 0.18;

    using ReplacementPair = std::pair<std::uint32_t, std::uint32_t>; // old window, new window

    BarModel(TarvelloDisplayMode displayMode, WindowListSink& windowList)
        : displayMode(displayMode), windowList_(windowList) {}

    const TarvelloDisplayMode displayMode;
    std::optional<std::uint32_t> displayID;
    std::optional<std::uint64_t> currentSpaceID;
    std::vector<WindowsViewItem> items;
    std::vector<TarvelloSpaceItem> compactSpaceItems;
    std::vector<TarvelloSpaceItem> expandedSpaceItems;
    std::vector<TarvelloSpaceItem> spaceItems;
    bool isOtherSpacesExpanded = false;
    std::optional<LastFocusedWindowSnapshot> lastFocusedWindowSnapshot;
    std::optional<HeldGhostWindow> heldGhostWindow;
    std::optional<std::uint32_t> ghostAttemptedForSnapshotID;
    platform::WorkItemPtr heldGhostExpirationTimer;
    std::optional<TarvelloSelectableItemID> selectedItemID;
    ShortcutBadgeLabels shortcutBadgeLabels;
    BarModelEvents events;

    void updateCurrentSpaceID(std::optional<std::uint64_t> spaceID);
    void updateSpaceItems(std::vector<TarvelloSpaceItem> compact,
                          std::vector<TarvelloSpaceItem> expanded);
    void applyItems(std::optional<std::uint64_t> spaceID, std::vector<TarvelloSpaceItem> compact,
                    std::vector<TarvelloSpaceItem> expanded, std::vector<WindowsViewItem> items);
    // Makes up to `limit` more of the items of `windows` for the next refresh with the same
    // windows to take; true once all are made.
    bool prepareWindowItems(const std::vector<WindowPtr>& windows, std::size_t limit);
    void refreshWindowItems(const std::vector<WindowPtr>& windows,
                            WindowsViewSpaceSwitchTransition transition);
    void clearHeldGhostWindow();
    // The order the user dragged the window buttons into.
    void applyUserWindowOrder(const std::vector<std::uint32_t>& order);

    // Selection.
    std::vector<TarvelloSelectableItemID> collectSelectableItemIDs() const;
    void setSelectedItemID(std::optional<TarvelloSelectableItemID> selection);
    void validateItemSelection();
    ItemSelectionStep moveItemSelection(int direction, bool wraps);
    // The last item for a negative direction, else the first.
    bool selectFirstOrLastItem(int direction);
    bool moveSelectedWindowItem(int offset);
    bool activateSelectableItem(const TarvelloSelectableItemID& item);
    void collapseOtherSpaces();
    void setOtherSpacesExpanded(bool expanded);
    // False when there are no other Spaces' windows to show or hide.
    bool toggleOtherSpaces();

    // Shortcut badges.
    void presentShortcutBadges(ShortcutBadgeLabelCursors& labels);
    void clearShortcutBadges();
    bool activateItemWithBadgeLabel(const std::string& label);
    bool openContextMenuForBadgeLabel(const std::string& label);

    // Window order.
    std::optional<ReplacementPair>
    detectReplacedFocusedWindow(const std::vector<WindowsViewItem>& previous,
                                const std::vector<WindowsViewItem>& fresh,
                                const std::vector<WindowPtr>& windows,
                                const std::optional<LastFocusedWindowSnapshot>& snapshot) const;
    std::vector<WindowsViewItem>
    orderWindowItems(std::vector<WindowsViewItem> fresh,
                     const std::vector<WindowsViewItem>& previous,
                     const std::optional<LastFocusedWindowSnapshot>& snapshot,
                     const std::optional<ReplacementPair>& replacement);

private:
    void startHeldGhostExpiration();
    void expireHeldGhostWindow();
    void showSpaceItems(std::vector<TarvelloSpaceItem> shown, bool wasExpanded);
    void mirrorSelectionIntoWindowList();
    static void fire(const std::function<void()>& event) {
        if (event) {
            event();
        }
    }

    WindowListSink& windowList_;

public:
    // The title each window was last shown with, and what it came from: a rebuild cleans only
    // the titles that changed, not thousands of unchanged ones.
    struct ShownTitle {
        std::optional<std::string> title;
        std::optional<std::string> ownerName;
        std::string shown;
    };

private:
    std::unordered_map<std::uint32_t, ShownTitle> shownTitles_;
    // Items made ahead, with the windows they were made of.
    struct PreparedItems {
        std::vector<const Window*> windows;
        std::vector<WindowsViewItem> items;
    };
    std::optional<PreparedItems> prepared_;
    std::vector<WindowsViewItem> takeOrMakeItems(const std::vector<WindowPtr>& windows);
    // `windows` without those that cannot show; the same list when all can.
    const std::vector<WindowPtr>& windowsThatCanShow(const std::vector<WindowPtr>& windows,
                                                     std::vector<WindowPtr>& kept) const;
};

// One window item of a window, as the bar shows it.
WindowsViewItem makeWindowsViewItem(const Window& window);

} // namespace tarvello
