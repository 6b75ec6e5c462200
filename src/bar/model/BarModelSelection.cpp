#include "bar/model/BarModel.h"

#include <algorithm>

namespace tarvello {

namespace {

std::optional<std::size_t> indexOf(const std::vector<TarvelloSelectableItemID>& items,
                                   const TarvelloSelectableItemID& item) {
    auto found = std::find(items.begin(), items.end(), item);
    if (found == items.end()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(found - items.begin());
}

std::optional<std::uint32_t> focusedWindowID(const std::vector<WindowsViewItem>& items) {
    auto found = std::find_if(items.begin(), items.end(),
                              [](const WindowsViewItem& item) { return item.isFocused; });
    if (found == items.end()) {
        return std::nullopt;
    }
    return found->windowID;
}

} // namespace

ItemSelectionStep BarModel::moveItemSelection(int direction, bool wraps) {
    auto selectable = collectSelectableItemIDs();
    if (selectable.empty()) {
        setSelectedItemID(std::nullopt);
        return ItemSelectionStep::nothingSelectable;
    }
    std::optional<std::size_t> index;
    if (selectedItemID) {
        index = indexOf(selectable, *selectedItemID);
    }
    if (!index) {
        if (auto focused = focusedWindowID(windowList_.items())) {
            index = indexOf(selectable, TarvelloSelectableItemID::window(*focused));
        }
    }
    if (!index) {
        selectFirstOrLastItem(direction);
        return ItemSelectionStep::moved;
    }
    auto last = selectable.size() - 1;
    bool backwards = direction < 0;
    if (!wraps && (backwards ? *index == 0 : *index == last)) {
        return ItemSelectionStep::atEdge;
    }
    auto next = backwards ? (*index == 0 ? last : *index - 1) : (*index == last ? 0 : *index + 1);
    setSelectedItemID(selectable[next]);
    return ItemSelectionStep::moved;
}

bool BarModel::selectFirstOrLastItem(int direction) {
    auto selectable = collectSelectableItemIDs();
    if (selectable.empty()) {
        setSelectedItemID(std::nullopt);
        return false;
    }
    setSelectedItemID(direction < 0 ? selectable.back() : selectable.front());
    return true;
}

bool BarModel::moveSelectedWindowItem(int offset) {
    std::optional<std::uint32_t> window;
    if (selectedItemID && selectedItemID->kind == TarvelloSelectableItemID::Kind::window) {
        window = selectedItemID->windowID;
    } else {
        window = focusedWindowID(windowList_.items());
    }
    if (!window || !windowList_.moveItem(*window, offset)) {
        return false;
    }
    setSelectedItemID(TarvelloSelectableItemID::window(*window));
    return true;
}

bool BarModel::activateSelectableItem(const TarvelloSelectableItemID& item) {
    if (item.kind == TarvelloSelectableItemID::Kind::space) {
        return events.pressSpaceButton && events.pressSpaceButton(item.windowID);
    }
    const auto& listed = windowList_.items();
    bool hasButton = std::any_of(listed.begin(), listed.end(), [&](const WindowsViewItem& entry) {
        return entry.windowID == item.windowID;
    });
    if (!hasButton) {
        return false;
    }
    if (events.performWindowAction) {
        events.performWindowAction(item.windowID);
    }
    return true;
}

} // namespace tarvello
