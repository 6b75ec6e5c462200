#pragma once

#include "foundation/ScrollModeIndicatorPresentation.h"
#include "keyboard/ElementSearchItem.h"
#include "keyboard/HintDisplayRange.h"
#include "platform/desktop/KeyCodes.h"
#include "platform/desktop/ModifierFlags.h"
#include "platform/desktop/WindowServer.h"
#include "tracking/Windows.h"
#include "workspace/TarvelloItems.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvello {

// The bar of one display as the workspace drives it; the window toolkit's panel and the
// headless bar of the tests implement it. Main thread only.
class Tarvello {
public:
    using SpaceItem = TarvelloSpaceItem;
    using ItemSelectionStep = tarvello::ItemSelectionStep;

    virtual ~Tarvello() = default;

    virtual TarvelloDisplayMode displayMode() const = 0;
    virtual std::optional<std::uint32_t> displayID() const = 0;

    // The display's current Space; a change forgets what the bar kept of the previous one.
    virtual void updateCurrentSpaceID(std::optional<std::uint64_t> spaceID) = 0;
    virtual void updateSpaceItems(std::vector<SpaceItem> compact,
                                  std::vector<SpaceItem> expanded) = 0;
    // Makes up to `limit` more of the window items of a list ahead, for the next
    // `refreshWindowItems` with the same windows to take; true once all are made. Thousands of
    // windows are made a part per main-queue turn, and shown in a turn of their own.
    virtual bool prepareWindowItems(const std::vector<WindowPtr>& windows, std::size_t limit) = 0;
    // The windows of the current Space in model order.
    virtual void refreshWindowItems(const std::vector<WindowPtr>& windows,
                                    WindowsViewSpaceSwitchTransition transition) = 0;
    // Replaces every item with ready-made ones (the demo bars).
    virtual void applyItems(std::optional<std::uint64_t> spaceID, std::vector<SpaceItem> compact,
                            std::vector<SpaceItem> expanded,
                            std::vector<WindowsViewItem> items) = 0;

    // The panel: along the bottom 42 points of the display's frame; closed once, for good.
    virtual void attachToScreen(const platform::DisplayDescription& display) = 0;
    virtual void close() = 0;
    virtual void orderOut() = 0;
    virtual void orderFrontRegardless() = 0;

    // Copies of the workspace's state; setting one refreshes what shows it.
    virtual bool isAccessibilityPermissionGranted() const = 0;
    virtual void setAccessibilityPermissionGranted(bool granted) = 0;
    virtual ScrollModeIndicatorPresentation scrollModeIndicatorPresentation() const = 0;
    virtual void
    setScrollModeIndicatorPresentation(ScrollModeIndicatorPresentation presentation) = 0;
    // The scroll legend shows the actions of the window layer (true) or of scroll mode.
    virtual void presentScrollLegendActions(bool windowLayer) = 0;
    // The keyboard selection: Space buttons (by the window each stands for), then the visible
    // window buttons.
    virtual void clearItemSelection() = 0;
    virtual std::optional<TarvelloSelectableItemID> selectedItemID() const = 0;
    virtual std::vector<TarvelloSelectableItemID> collectSelectableItemIDs() const = 0;
    virtual ItemSelectionStep moveItemSelection(int direction, bool wraps) = 0;
    virtual bool selectFirstOrLastItem(int direction) = 0;
    virtual bool moveSelectedWindowItem(int offset) = 0;
    virtual bool activateSelectableItem(const TarvelloSelectableItemID& item) = 0;

    // Shortcut badges: the bar labels its items from the cursors the bars share.
    virtual void presentShortcutBadges(ShortcutBadgeLabelCursors& labels) = 0;
    virtual void clearShortcutBadges() = 0;
    // Activates the item whose badge shows the label; false when none does.
    virtual bool activateItemWithBadgeLabel(const std::string& label) = 0;
    // Opens the context menu of the window whose button shows the label; false when none does.
    virtual bool openContextMenuForBadgeLabel(const std::string& label) = 0;
    // Shows or hides the windows of the other Spaces; false when there are none to show.
    virtual bool toggleOtherSpaces() = 0;

    // The scroll legend: hint mode's prompt for a display range, or nothing.
    virtual void presentHintPrompt(HintDisplayRange displayRange) = 0;
    virtual void hideScrollLegend() = 0;

    // Element search in the bar's search field.
    virtual void presentElementSearch(std::vector<ElementSearchItem> items,
                                      ElementSearchCancelHandler onCancel,
                                      ElementSearchSelectionHandler onSelectionChange) = 0;
    virtual bool isElementSearchShowing() const = 0;
    // Keeps the chosen input source, hides the field and drops its handlers.
    virtual void endElementSearch() = 0;

    // Pops the bar menu up at the centre of the bar; false where the bar cannot show it.
    virtual bool popUpContextMenu() { return false; }

    // Brings the bar menu's items up to date and lets it handle the key; true when it did.
    virtual bool performMenuKeyEquivalent(platform::VirtualKeyCode keyCode,
                                          platform::ModifierFlags flags) = 0;
};

// Makes the bars; the window toolkit's factory makes panels, the tests' headless bars.
class BarFactory {
public:
    virtual ~BarFactory() = default;
    virtual std::shared_ptr<Tarvello> makeBar(const platform::DisplayDescription& display,
                                              TarvelloDisplayMode mode) = 0;
};

} // namespace tarvello
