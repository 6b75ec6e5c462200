#pragma once

#include "bar/model/BarModel.h"
#include "bar/model/WindowListSink.h"
#include "workspace/Tarvello.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tarvello {

// A window list that records what the bar hands it; every item counts as shown.
class RecordingWindowList final : public WindowListSink {
public:
    struct Apply {
        std::vector<WindowsViewItem> items;
        std::optional<WindowsViewSpaceSwitchTransition> transition;
    };

    const std::vector<WindowsViewItem>& items() const override { return items_; }
    void applyItems(std::vector<WindowsViewItem> items,
                    std::optional<WindowsViewSpaceSwitchTransition> transition) override;
    void refreshItemButtonStates() override { ++buttonStateRefreshes; }
    void setNeedsLayout() override { ++layoutRequests; }
    std::optional<std::uint32_t> selectedWindowID() const override { return selectedWindowID_; }
    void setSelectedWindowID(std::optional<std::uint32_t> windowID) override {
        selectedWindowID_ = windowID;
    }
    std::vector<std::uint32_t> lastVisibleWindowIDs() const override;
    bool moveItem(std::uint32_t windowID, int offset) override;

    // Called with every window in the new order after a keyboard move.
    std::function<void(const std::vector<std::uint32_t>&)> reorderHandler;
    std::vector<Apply> applies;
    std::size_t buttonStateRefreshes = 0;
    std::size_t layoutRequests = 0;
    // How many calls of any kind the bar made.
    std::size_t touches() const { return applies.size() + buttonStateRefreshes + layoutRequests; }

private:
    std::vector<WindowsViewItem> items_;
    std::optional<std::uint32_t> selectedWindowID_;
};

// A bar without a window: its model, a recording window list, and what a panel would have
// done with its frame and its place in front.
class HeadlessBar final : public Tarvello {
public:
    static constexpr double barHeight = 42;

    explicit HeadlessBar(TarvelloDisplayMode mode, std::optional<std::uint32_t> displayID = {});

    static std::shared_ptr<HeadlessBar> make(TarvelloDisplayMode mode,
                                             std::optional<std::uint32_t> displayID = {}) {
        return std::make_shared<HeadlessBar>(mode, displayID);
    }

    TarvelloDisplayMode displayMode() const override { return model->displayMode; }
    std::optional<std::uint32_t> displayID() const override { return model->displayID; }
    void updateCurrentSpaceID(std::optional<std::uint64_t> spaceID) override {
        model->updateCurrentSpaceID(spaceID);
    }
    void updateSpaceItems(std::vector<SpaceItem> compact,
                          std::vector<SpaceItem> expanded) override {
        model->updateSpaceItems(std::move(compact), std::move(expanded));
    }
    bool prepareWindowItems(const std::vector<WindowPtr>& windows, std::size_t limit) override {
        return model->prepareWindowItems(windows, limit);
    }
    void refreshWindowItems(const std::vector<WindowPtr>& windows,
                            WindowsViewSpaceSwitchTransition transition) override {
        model->refreshWindowItems(windows, transition);
    }
    void applyItems(std::optional<std::uint64_t> spaceID, std::vector<SpaceItem> compact,
                    std::vector<SpaceItem> expanded, std::vector<WindowsViewItem> items) override {
        model->applyItems(spaceID, std::move(compact), std::move(expanded), std::move(items));
    }

    void attachToScreen(const platform::DisplayDescription& display) override;
    void close() override {
        isClosed = true;
        isVisible = false;
    }
    void orderOut() override { isVisible = false; }
    void orderFrontRegardless() override {
        isVisible = true;
        ++frontOrderings;
    }
    bool isAccessibilityPermissionGranted() const override { return permissionGranted; }
    void setAccessibilityPermissionGranted(bool granted) override { permissionGranted = granted; }
    ScrollModeIndicatorPresentation scrollModeIndicatorPresentation() const override {
        return indicatorPresentation;
    }
    void setScrollModeIndicatorPresentation(ScrollModeIndicatorPresentation presentation) override {
        indicatorPresentation = presentation;
    }
    void presentScrollLegendActions(bool windowLayer) override {
        legendShowsWindowLayer = windowLayer;
    }
    void clearItemSelection() override { model->setSelectedItemID(std::nullopt); }
    std::optional<TarvelloSelectableItemID> selectedItemID() const override {
        return model->selectedItemID;
    }
    std::vector<TarvelloSelectableItemID> collectSelectableItemIDs() const override {
        return model->collectSelectableItemIDs();
    }
    ItemSelectionStep moveItemSelection(int direction, bool wraps) override {
        return model->moveItemSelection(direction, wraps);
    }
    bool selectFirstOrLastItem(int direction) override {
        return model->selectFirstOrLastItem(direction);
    }
    bool moveSelectedWindowItem(int offset) override {
        return model->moveSelectedWindowItem(offset);
    }
    bool activateSelectableItem(const TarvelloSelectableItemID& item) override {
        return model->activateSelectableItem(item);
    }
    void presentShortcutBadges(ShortcutBadgeLabelCursors& labels) override {
        model->presentShortcutBadges(labels);
    }
    void clearShortcutBadges() override { model->clearShortcutBadges(); }
    bool activateItemWithBadgeLabel(const std::string& label) override {
        return model->activateItemWithBadgeLabel(label);
    }
    bool openContextMenuForBadgeLabel(const std::string& label) override {
        return model->openContextMenuForBadgeLabel(label);
    }
    bool toggleOtherSpaces() override { return model->toggleOtherSpaces(); }
    void presentHintPrompt(HintDisplayRange displayRange) override {
        hintPromptRange = displayRange;
    }
    void hideScrollLegend() override {
        hintPromptRange.reset();
        legendShowsWindowLayer.reset();
    }
    void presentElementSearch(std::vector<ElementSearchItem> items,
                              ElementSearchCancelHandler onCancel,
                              ElementSearchSelectionHandler onSelectionChange) override;
    bool isElementSearchShowing() const override { return elementSearch.has_value(); }
    void endElementSearch() override {
        elementSearch.reset();
        ++elementSearchEnds;
    }
    bool popUpContextMenu() override {
        ++menuPopUps;
        return true;
    }
    bool performMenuKeyEquivalent(platform::VirtualKeyCode keyCode,
                                  platform::ModifierFlags flags) override {
        menuKeyEquivalents.emplace_back(keyCode, flags);
        return true;
    }

    RecordingWindowList windowList;
    std::shared_ptr<BarModel> model;
    std::size_t frontOrderings = 0;
    std::size_t spaceStackRebuilds = 0;
    std::size_t attachments = 0;
    // The Space buttons' windows, in the stack's order, and what was clicked or activated.
    std::vector<std::uint32_t> spaceButtonWindowIDs;
    std::vector<TarvelloSelectableItemID> activations;
    std::vector<std::pair<platform::VirtualKeyCode, platform::ModifierFlags>> menuKeyEquivalents;
    platform::ScreenRect frame;
    bool isVisible = false;
    bool isClosed = false;
    bool permissionGranted = true;
    ScrollModeIndicatorPresentation indicatorPresentation =
        ScrollModeIndicatorPresentation::inactive;
    std::optional<bool> legendShowsWindowLayer;
    std::optional<HintDisplayRange> hintPromptRange;
    // The element search the bar shows, with its handlers.
    struct ElementSearch {
        std::vector<ElementSearchItem> items;
        ElementSearchCancelHandler onCancel;
        ElementSearchSelectionHandler onSelectionChange;
    };
    std::optional<ElementSearch> elementSearch;
    std::size_t elementSearchEnds = 0;
    std::size_t menuPopUps = 0;
    // The trailing items shown, what was pressed of them, and the windows whose context menu
    // opened.
    std::set<BarFeatureItem> shownFeatureItems;
    std::vector<BarFeatureItem> pressedFeatureItems;
    std::vector<std::uint32_t> contextMenuWindowIDs;
};

// Makes headless bars and keeps every bar it made, in order.
class HeadlessBarFactory final : public BarFactory {
public:
    std::shared_ptr<Tarvello> makeBar(const platform::DisplayDescription& display,
                                      TarvelloDisplayMode mode) override;

    std::vector<std::shared_ptr<HeadlessBar>> made;
};

} // namespace tarvello
