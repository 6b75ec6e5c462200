#include "bar/model/WindowListLayout.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace tarvello::WindowListLayout {

std::size_t maximumVisibleItemCount(double width) {
    auto count =
        std::floor((std::max(width, 0.0) + buttonSpacing) / (minimumButtonWidth + buttonSpacing));
    return std::max<std::size_t>(static_cast<std::size_t>(count), 1);
}

std::vector<std::uint32_t> visibleWindowIDs(const std::vector<WindowsViewItem>& items,
                                            double width) {
    auto room = std::min(maximumVisibleItemCount(width), items.size());
    std::vector<std::uint32_t> ids;
    ids.reserve(room);
    for (std::size_t index = 0; index < room; ++index) {
        ids.push_back(items[index].windowID);
    }
    if (room == items.size()) {
        return ids;
    }
    auto focused = std::find_if(items.begin(), items.end(),
                                [](const WindowsViewItem& item) { return item.isFocused; });
    if (focused == items.end() ||
        std::find(ids.begin(), ids.end(), focused->windowID) != ids.end()) {
        return ids;
    }
    ids.back() = focused->windowID;
    return ids;
}

double buttonWidth(double boundsWidth, std::size_t count) {
    if (count == 0) {
        return maximumButtonWidth;
    }
    auto spacing = buttonSpacing * static_cast<double>(count - 1);
    auto available = std::max(boundsWidth - spacing, 0.0);
    if (available >= maximumButtonWidth * static_cast<double>(count)) {
        return maximumButtonWidth;
    }
    return std::clamp(std::floor(available / static_cast<double>(count)), minimumButtonWidth,
                      maximumButtonWidth);
}

std::vector<std::uint32_t> layoutOrder(const std::vector<WindowsViewItem>& items,
                                       const std::vector<std::uint32_t>& visible,
                                       const std::optional<Drag>& drag) {
    std::vector<std::uint32_t> order;
    // Items are one per window: once every visible one is placed, the rest need no look.
    for (std::size_t index = 0; index < items.size() && order.size() < visible.size(); ++index) {
        auto id = items[index].windowID;
        if (std::find(visible.begin(), visible.end(), id) != visible.end()) {
            order.push_back(id);
        }
    }
    if (!drag) {
        return order;
    }
    auto dragged = std::find(order.begin(), order.end(), drag->windowID);
    if (dragged == order.end()) {
        return order;
    }
    order.erase(dragged);
    auto at = std::min(drag->dropIndex, order.size());
    order.insert(order.begin() + static_cast<std::ptrdiff_t>(at), drag->windowID);
    return order;
}

ButtonFrames layoutButtons(const std::vector<std::uint32_t>& order, double boundsWidth,
                           double boundsHeight) {
    ButtonFrames result;
    if (order.empty()) {
        return result;
    }
    auto width = buttonWidth(boundsWidth, order.size());
    auto height = std::max(boundsHeight - 2 * buttonInset, 0.0);
    double x = 0;
    for (auto id : order) {
        result.frames.push_back({id, ViewRect{x, buttonInset, width, height}});
        x += width + buttonSpacing;
    }
    result.contentWidth = std::max(x - buttonSpacing, 0.0);
    return result;
}

bool showsRightDivider(const std::vector<WindowsViewItem>& items, std::size_t index,
                       bool isDragging) {
    bool hasNext = index + 1 < items.size();
    if (isDragging) {
        return hasNext;
    }
    return !items[index].isFocused && (!hasNext || !items[index + 1].isFocused);
}

std::size_t dropIndex(std::vector<double> otherMidXs, double x) {
    std::sort(otherMidXs.begin(), otherMidXs.end());
    auto first =
        std::find_if(otherMidXs.begin(), otherMidXs.end(), [x](double midX) { return midX > x; });
    return static_cast<std::size_t>(first - otherMidXs.begin());
}

double draggedButtonX(double x, double grabOffset, double boundsWidth, double buttonWidth) {
    return std::min(std::max(x - grabOffset, 0.0), std::max(boundsWidth - buttonWidth, 0.0));
}

std::optional<std::vector<WindowsViewItem>> movedItem(const std::vector<WindowsViewItem>& items,
                                                      std::uint32_t windowID, int step) {
    auto found = std::find_if(items.begin(), items.end(),
                              [windowID](const auto& item) { return item.windowID == windowID; });
    if (step == 0 || found == items.end()) {
        return std::nullopt;
    }
    auto index = static_cast<std::ptrdiff_t>(found - items.begin());
    auto target = std::clamp<std::ptrdiff_t>(index + (step > 0 ? 1 : -1), 0,
                                             static_cast<std::ptrdiff_t>(items.size()) - 1);
    if (target == index) {
        return std::nullopt;
    }
    auto moved = items;
    auto item = moved[static_cast<std::size_t>(index)];
    moved.erase(moved.begin() + index);
    moved.insert(moved.begin() + target, item);
    return moved;
}

ButtonReuse matchReusableButtons(const std::vector<std::uint32_t>& buttonWindowIDs,
                                 const std::vector<WindowsViewItem>& items) {
    ButtonReuse reuse;
    reuse.buttonForItem.resize(items.size());
    std::map<std::uint32_t, std::size_t> byWindow;
    for (std::size_t index = 0; index < buttonWindowIDs.size(); ++index) {
        byWindow.emplace(buttonWindowIDs[index], index);
    }
    std::vector<bool> used(buttonWindowIDs.size(), false);
    // Once every button has its window's item, the items after it find none.
    std::size_t matched = 0;
    for (std::size_t index = 0; index < items.size() && matched < byWindow.size(); ++index) {
        auto found = byWindow.find(items[index].windowID);
        if (found != byWindow.end() && !used[found->second]) {
            reuse.buttonForItem[index] = found->second;
            used[found->second] = true;
            ++matched;
        }
    }
    std::size_t next = 0;
    for (auto& button : reuse.buttonForItem) {
        while (!button && next < used.size() && used[next]) {
            ++next;
        }
        if (next == used.size()) {
            break;
        }
        if (!button) {
            button = next;
            used[next] = true;
        }
    }
    for (std::size_t index = 0; index < used.size(); ++index) {
        if (!used[index]) {
            reuse.unused.push_back(index);
        }
    }
    return reuse;
}

} // namespace tarvello::WindowListLayout
