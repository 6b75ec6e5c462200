#include "bar/model/BarModel.h"

#include "bar/model/WindowOrder.h"
#include "platform/core/DispatchQueue.h"
#include "tracking/Application.h"
#include "tracking/Window.h"
#include "workspace/Screen.h"
#include "workspace/core/ModelDidChange.h"
#include "workspace/core/Spaces.h"
#include "workspace/core/WorkspaceCore.h"

#include <algorithm>
#include <unordered_map>

namespace tarvello {

using platform::MainQueue;
using platform::WorkItem;

namespace {

bool isSuppressingAutomaticMutation() {
    return WorkspaceCore::shared().windowOrderRecoveryBarrier.isSuppressingAutomaticMutation;
}

std::vector<std::uint32_t> windowIDsOf(const std::vector<WindowsViewItem>& items) {
    std::vector<std::uint32_t> ids;
    for (const auto& item : items) {
        ids.push_back(item.windowID);
    }
    return ids;
}

std::optional<std::uint32_t> firstFocused(const std::vector<WindowsViewItem>& items) {
    auto found = std::find_if(items.begin(), items.end(),
                              [](const WindowsViewItem& item) { return item.isFocused; });
    return found == items.end() ? std::nullopt : std::optional(found->windowID);
}

WindowPtr findWindow(const std::vector<WindowPtr>& windows, std::uint32_t id) {
    auto found = std::find_if(windows.begin(), windows.end(),
                              [&](const WindowPtr& window) { return window->id == id; });
    return found == windows.end() ? nullptr : *found;
}

bool contains(const std::vector<std::uint32_t>& ids, std::uint32_t id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

struct PreviousFocus {
    std::optional<std::uint32_t> windowID;
    std::vector<std::uint32_t> visibleWindowIDs;
};

// The window focused before this refresh and the windows shown then: from the previous items,
// or from the snapshot when the focused window was already gone from them.
PreviousFocus previousFocus(const std::vector<WindowsViewItem>& previous,
                            const std::optional<LastFocusedWindowSnapshot>& snapshot) {
    PreviousFocus focus{firstFocused(previous), windowIDsOf(previous)};
    if (!focus.windowID && snapshot) {
        focus.windowID = snapshot->windowID;
        if (!contains(focus.visibleWindowIDs, snapshot->windowID)) {
            focus.visibleWindowIDs = snapshot->visibleWindowIDs;
        }
    }
    return focus;
}

} // namespace

namespace {

using ShownTitles = std::unordered_map<std::uint32_t, BarModel::ShownTitle>;

const std::string& shownTitle(const Window& window, const std::optional<std::string>& ownerName,
                              ShownTitles& titles) {
    auto& cached = titles[window.id];
    if (cached.shown.empty() || cached.title != window.title || cached.ownerName != ownerName) {
        cached = {window.title, ownerName, barItemTitle(window)};
    }
    return cached.shown;
}

// Titles of windows that went are dropped once they outnumber the windows shown.
void pruneShownTitles(ShownTitles& titles, const std::vector<WindowPtr>& windows) {
    if (titles.size() <= 2 * windows.size() + 64) {
        return;
    }
    std::vector<std::uint32_t> kept;
    kept.reserve(windows.size());
    for (const auto& window : windows) {
        kept.push_back(window->id);
    }
    std::sort(kept.begin(), kept.end());
    std::erase_if(titles, [&](const auto& entry) {
        return !std::binary_search(kept.begin(), kept.end(), entry.first);
    });
}

WindowsViewItem makeWindowsViewItem(const Window& window, const ApplicationPtr& owner,
                                    platform::ApplicationIconRef icon, std::string title) {
    WindowsViewItem item;
    item.windowID = window.id;
    item.title = std::move(title);
    item.icon = std::move(icon);
    item.isFocused = window.isFocused;
    item.isUnresponsive = owner && owner->isUnresponsive;
    item.notificationBadgeText = owner ? owner->notificationBadgeText : std::nullopt;
    return item;
}

// What a rebuild reads of each application once rather than once per window.
struct OwnerFacts {
    platform::ApplicationIconRef icon;
    std::optional<std::string> name;
};

// The items of the windows from `begin` to `end`, added to `made`.
void makeWindowsViewItems(const std::vector<WindowPtr>& windows, std::size_t begin, std::size_t end,
                          ShownTitles& titles, std::vector<WindowsViewItem>& made) {
    std::unordered_map<const Application*, OwnerFacts> owners;
    static const OwnerFacts none;
    made.reserve(windows.size());
    // An application's windows mostly come one after another: its facts are at hand then.
    const Application* lastOwner = nullptr;
    const OwnerFacts* lastFacts = &none;
    for (auto index = begin; index < end; ++index) {
        const auto& window = windows[index];
        auto owner = window->application();
        const OwnerFacts* facts = &none;
        if (owner && owner.get() == lastOwner) {
            facts = lastFacts;
        } else if (owner) {
            auto [cached, added] = owners.try_emplace(owner.get());
            if (added) {
                cached->second = {owner->resolveIcon(), owner->runningApplication->localizedName()};
            }
            facts = &cached->second;
            lastOwner = owner.get();
            lastFacts = facts;
        }
        made.push_back(makeWindowsViewItem(*window, owner, facts->icon,
                                           shownTitle(*window, facts->name, titles)));
    }
}

bool isSameWindowList(const std::vector<const Window*>& made, const std::vector<WindowPtr>& given) {
    if (made.size() != given.size()) {
        return false;
    }
    const auto* left = made.data();
    const auto* right = given.data();
    for (std::size_t index = 0, count = given.size(); index < count; ++index) {
        if (left[index] != right[index].get()) {
            return false;
        }
    }
    return true;
}

// The items of a rebuild.
std::vector<WindowsViewItem> makeWindowsViewItems(const std::vector<WindowPtr>& windows,
                                                  ShownTitles& titles) {
    std::vector<WindowsViewItem> made;
    makeWindowsViewItems(windows, 0, windows.size(), titles, made);
    pruneShownTitles(titles, windows);
    return made;
}

} // namespace

WindowsViewItem makeWindowsViewItem(const Window& window) {
    auto owner = window.application();
    return makeWindowsViewItem(window, owner, owner ? owner->resolveIcon() : nullptr,
                               barItemTitle(window));
}

void BarModel::updateCurrentSpaceID(std::optional<std::uint64_t> spaceID) {
    if (!currentSpaceID && !spaceID) {
        return;
    }
    if (currentSpaceID != spaceID) {
        collapseOtherSpaces();
        lastFocusedWindowSnapshot.reset();
        clearHeldGhostWindow();
        ghostAttemptedForSnapshotID.reset();
        currentSpaceID = spaceID;
        if (!spaceID) {
            return;
        }
    }
    if (displayMode != TarvelloDisplayMode::fullscreen) {
        fire(events.orderFront);
    }
}

void BarModel::updateSpaceItems(std::vector<TarvelloSpaceItem> compact,
                                std::vector<TarvelloSpaceItem> expanded) {
    bool wasExpanded = isOtherSpacesExpanded;
    compactSpaceItems = std::move(compact);
    expandedSpaceItems = std::move(expanded);
    if (expandedSpaceItems.empty()) {
        isOtherSpacesExpanded = false;
    }
    showSpaceItems(isOtherSpacesExpanded ? expandedSpaceItems : compactSpaceItems, wasExpanded);
    fire(events.updateOtherSpacesToolTip);
}

void BarModel::showSpaceItems(std::vector<TarvelloSpaceItem> shown, bool wasExpanded) {
    if (shown == spaceItems && wasExpanded == isOtherSpacesExpanded) {
        return;
    }
    spaceItems = std::move(shown);
    validateItemSelection();
    fire(events.rebuildSpaceStack);
    fire(events.scheduleStashWidthUpdate);
}

void BarModel::collapseOtherSpaces() {
    if (isOtherSpacesExpanded) {
        isOtherSpacesExpanded = false;
        showSpaceItems(compactSpaceItems, true);
    }
    fire(events.updateOtherSpacesToolTip);
}

void BarModel::setOtherSpacesExpanded(bool expanded) {
    if (!expanded) {
        collapseOtherSpaces();
        return;
    }
    if (isOtherSpacesExpanded || expandedSpaceItems.empty()) {
        return;
    }
    isOtherSpacesExpanded = true;
    showSpaceItems(expandedSpaceItems, false);
    fire(events.updateOtherSpacesToolTip);
}

void BarModel::applyItems(std::optional<std::uint64_t> spaceID,
                          std::vector<TarvelloSpaceItem> compact,
                          std::vector<TarvelloSpaceItem> expanded,
                          std::vector<WindowsViewItem> windowItems) {
    updateCurrentSpaceID(spaceID);
    clearHeldGhostWindow();
    ghostAttemptedForSnapshotID.reset();
    lastFocusedWindowSnapshot.reset();
    items = std::move(windowItems);
    selectedItemID.reset();
    if (windowList_.items() == items) {
        windowList_.refreshItemButtonStates();
        windowList_.setNeedsLayout();
    } else {
        windowList_.applyItems(items, std::nullopt);
    }
    auto focused = firstFocused(items);
    if (windowList_.selectedWindowID() != focused) {
        windowList_.setSelectedWindowID(focused);
        windowList_.refreshItemButtonStates();
    }
    updateSpaceItems(std::move(compact), std::move(expanded));
    fire(events.scheduleStashWidthUpdate);
}

// Display order puts the remembered order's windows first, then the others in model order: the
// first of that order, and the focused window that takes the last visible place, are all that
// can show. They stay in model order, for the ordering to place as it would the whole list.
const std::vector<WindowPtr>& BarModel::windowsThatCanShow(const std::vector<WindowPtr>& windows,
                                                           std::vector<WindowPtr>& kept) const {
    if (windows.size() <= maximumListedWindowItems) {
        return windows;
    }
    std::vector<std::uint32_t> present;
    present.reserve(windows.size());
    for (const auto& window : windows) {
        present.push_back(window->id);
    }
    std::sort(present.begin(), present.end());
    std::vector<std::uint32_t> chosen;
    chosen.reserve(maximumListedWindowItems + 1);
    if (currentSpaceID) {
        for (auto id : uniqueWindowIDs(
                 Spaces::shared().rememberedWindowOrderMemory.windowOrder(*currentSpaceID))) {
            if (chosen.size() == maximumListedWindowItems) {
                break;
            }
            if (std::binary_search(present.begin(), present.end(), id)) {
                chosen.push_back(id);
            }
        }
    }
    auto remembered = chosen;
    std::sort(remembered.begin(), remembered.end());
    for (const auto& window : windows) {
        if (chosen.size() == maximumListedWindowItems) {
            break;
        }
        if (!std::binary_search(remembered.begin(), remembered.end(), window->id)) {
            chosen.push_back(window->id);
        }
    }
    // Each application may have a focused window; the first in display order shows.
    std::size_t focused = 0;
    for (const auto& window : windows) {
        if (window->isFocused && focused++ < maximumListedWindowItems) {
            chosen.push_back(window->id);
        }
    }
    std::sort(chosen.begin(), chosen.end());
    kept.clear();
    kept.reserve(chosen.size());
    for (const auto& window : windows) {
        if (std::binary_search(chosen.begin(), chosen.end(), window->id)) {
            kept.push_back(window);
        }
    }
    return kept;
}

bool BarModel::prepareWindowItems(const std::vector<WindowPtr>& all, std::size_t limit) {
    std::vector<WindowPtr> kept;
    const auto& windows = windowsThatCanShow(all, kept);
    // Another list, or one already made, starts over.
    if (!prepared_ || prepared_->items.size() == windows.size() ||
        !isSameWindowList(prepared_->windows, windows)) {
        PreparedItems prepared;
        prepared.windows.reserve(windows.size());
        for (const auto& window : windows) {
            prepared.windows.push_back(window.get());
        }
        prepared_ = std::move(prepared);
    }
    auto begin = prepared_->items.size();
    auto end = std::min(windows.size(), begin + limit);
    makeWindowsViewItems(windows, begin, end, shownTitles_, prepared_->items);
    if (end < windows.size()) {
        return false;
    }
    pruneShownTitles(shownTitles_, windows);
    return true;
}

std::vector<WindowsViewItem> BarModel::takeOrMakeItems(const std::vector<WindowPtr>& windows) {
    auto prepared = std::exchange(prepared_, std::nullopt);
    if (!prepared || prepared->items.size() != windows.size() ||
        !isSameWindowList(prepared->windows, windows)) {
        return makeWindowsViewItems(windows, shownTitles_);
    }
    return std::move(prepared->items);
}

void BarModel::refreshWindowItems(const std::vector<WindowPtr>& all,
                                  WindowsViewSpaceSwitchTransition transition) {
    std::vector<WindowPtr> kept;
    const auto& windows = windowsThatCanShow(all, kept);
    // Read until the new list replaces it; a copy of thousands of items is a copy too many.
    const auto& previous = items;
    auto snapshot = lastFocusedWindowSnapshot;
    auto fresh = takeOrMakeItems(windows);
    std::optional<ReplacementPair> replacement;
    if (!isSuppressingAutomaticMutation()) {
        replacement = detectReplacedFocusedWindow(previous, fresh, windows, snapshot);
        if (replacement) {
            clearHeldGhostWindow();
        }
    }
    auto freshIDs = windowIDsOf(fresh);
    if (!heldGhostWindow && !replacement && snapshot &&
        ghostAttemptedForSnapshotID != snapshot->windowID &&
        !contains(freshIDs, snapshot->windowID)) {
        auto found = std::find_if(previous.begin(), previous.end(), [&](const auto& item) {
            return item.windowID == snapshot->windowID;
        });
        if (found != previous.end()) {
            heldGhostWindow =
                HeldGhostWindow{snapshot->windowID, *found, snapshot->placementContext,
                                static_cast<std::int64_t>(found - previous.begin())};
            ghostAttemptedForSnapshotID = snapshot->windowID;
            startHeldGhostExpiration();
        }
    }
    if (heldGhostWindow && !contains(freshIDs, heldGhostWindow->snapshotWindowID)) {
        auto at = std::min<std::size_t>(
            static_cast<std::size_t>(std::max<std::int64_t>(heldGhostWindow->originalIndex, 0)),
            fresh.size());
        fresh.insert(fresh.begin() + static_cast<std::ptrdiff_t>(at), heldGhostWindow->item);
    }
    if (replacement && selectedItemID == TarvelloSelectableItemID::window(replacement->first)) {
        selectedItemID = TarvelloSelectableItemID::window(replacement->second);
    }
    auto ordered = orderWindowItems(std::move(fresh), previous, snapshot, replacement);
    auto focused = firstFocused(ordered);
    if (auto window = focused ? findWindow(windows, *focused) : nullptr) {
        lastFocusedWindowSnapshot = LastFocusedWindowSnapshot{
            *focused, makePlacementContext(*window), windowIDsOf(ordered)};
        ghostAttemptedForSnapshotID.reset();
    }
    if (ordered == items) {
        return;
    }
    items = std::move(ordered);
    if (windowList_.items() == items) {
        windowList_.refreshItemButtonStates();
        windowList_.setNeedsLayout();
    } else {
        windowList_.applyItems(items, transition);
    }
    // Checked against the list as it now stands, so that a selection moved to a replacing
    // window survives.
    validateItemSelection();
    mirrorSelectionIntoWindowList();
}

void BarModel::clearHeldGhostWindow() {
    heldGhostWindow.reset();
    if (auto timer = std::exchange(heldGhostExpirationTimer, nullptr)) {
        timer->cancel();
    }
}

void BarModel::startHeldGhostExpiration() {
    if (heldGhostExpirationTimer) {
        heldGhostExpirationTimer->cancel();
    }
    std::weak_ptr<BarModel> weakSelf = weak_from_this();
    heldGhostExpirationTimer = WorkItem::make(
        [weakSelf] {
            if (auto self = weakSelf.lock()) {
                self->expireHeldGhostWindow();
            }
        },
        "held ghost expiration");
    MainQueue::asyncAfter(heldGhostDuration, heldGhostExpirationTimer, 0);
}

void BarModel::expireHeldGhostWindow() {
    heldGhostExpirationTimer = nullptr;
    heldGhostWindow.reset();
    scheduleModelDidChangeNotification();
}

std::optional<BarModel::ReplacementPair> BarModel::detectReplacedFocusedWindow(
    const std::vector<WindowsViewItem>& previous, const std::vector<WindowsViewItem>& fresh,
    const std::vector<WindowPtr>& windows,
    const std::optional<LastFocusedWindowSnapshot>& snapshot) const {
    if (!currentSpaceID) {
        return std::nullopt;
    }
    auto focus = previousFocus(previous, snapshot);
    auto freshIDs = windowIDsOf(fresh);
    auto newlyFocused = firstFocused(fresh);
    if (!focus.windowID || contains(freshIDs, *focus.windowID) || !newlyFocused ||
        contains(focus.visibleWindowIDs, *newlyFocused) || *newlyFocused == *focus.windowID ||
        !snapshot || snapshot->windowID != *focus.windowID) {
        return std::nullopt;
    }
    auto window = findWindow(windows, *newlyFocused);
    if (!window) {
        return std::nullopt;
    }
    auto candidate = makePlacementContext(*window);
    const auto& reference = snapshot->placementContext;
    bool samePlace =
        candidate.applicationProcessIdentifier == reference.applicationProcessIdentifier &&
        candidate.spaceIDs.count(*currentSpaceID) && reference.spaceIDs.count(*currentSpaceID) &&
        (!candidate.displayID || !reference.displayID ||
         candidate.displayID == reference.displayID) &&
        TarvelloWindowPlacementContext::matches(candidate, reference);
    if (!samePlace) {
        return std::nullopt;
    }
    return ReplacementPair{*focus.windowID, *newlyFocused};
}

std::vector<WindowsViewItem>
BarModel::orderWindowItems(std::vector<WindowsViewItem> fresh,
                           const std::vector<WindowsViewItem>& previous,
                           const std::optional<LastFocusedWindowSnapshot>& snapshot,
                           const std::optional<ReplacementPair>& replacement) {
    if (!currentSpaceID || fresh.empty()) {
        return fresh;
    }
    auto freshIDs = windowIDsOf(fresh);
    auto& spaces = Spaces::shared();
    auto remembered = spaces.rememberedWindowOrderMemory.windowOrder(*currentSpaceID);
    auto focus = previousFocus(previous, snapshot);
    auto ordering = orderWindowIDs(freshIDs, remembered, focus.visibleWindowIDs, focus.windowID,
                                   replacement ? std::optional(replacement->second) : std::nullopt);
    if (ordering.rememberedOrder && !isSuppressingAutomaticMutation()) {
        spaces.recordRememberedWindowOrder(*ordering.rememberedOrder, *currentSpaceID);
    }
    // Mostly nothing moves: the items stay as made.
    if (ordering.displayOrder == freshIDs) {
        return fresh;
    }
    // By window number: one sorted list for thousands of items, not a tree node and a copy each.
    std::vector<std::pair<std::uint32_t, std::size_t>> byWindow;
    byWindow.reserve(fresh.size());
    for (std::size_t index = 0; index < fresh.size(); ++index) {
        byWindow.emplace_back(fresh[index].windowID, index);
    }
    auto byNumber = [](const auto& left, const auto& right) { return left.first < right.first; };
    if (!std::is_sorted(byWindow.begin(), byWindow.end(), byNumber)) {
        std::stable_sort(byWindow.begin(), byWindow.end(), byNumber);
    }
    std::vector<WindowsViewItem> ordered;
    ordered.reserve(ordering.displayOrder.size());
    for (auto id : ordering.displayOrder) {
        auto found = std::lower_bound(
            byWindow.begin(), byWindow.end(), id,
            [](const auto& entry, std::uint32_t wanted) { return entry.first < wanted; });
        ordered.push_back(std::move(fresh[found->second]));
    }
    return ordered;
}

void BarModel::applyUserWindowOrder(const std::vector<std::uint32_t>& order) {
    if (currentSpaceID) {
        Spaces::shared().recordRememberedWindowOrder(order, *currentSpaceID);
    }
    std::vector<WindowsViewItem> reordered;
    for (auto id : order) {
        auto found = std::find_if(items.begin(), items.end(),
                                  [&](const WindowsViewItem& item) { return item.windowID == id; });
        if (found != items.end()) {
            reordered.push_back(*found);
        }
    }
    items = std::move(reordered);
    if (lastFocusedWindowSnapshot && contains(order, lastFocusedWindowSnapshot->windowID)) {
        lastFocusedWindowSnapshot->visibleWindowIDs = order;
    }
}

std::vector<TarvelloSelectableItemID> BarModel::collectSelectableItemIDs() const {
    std::vector<TarvelloSelectableItemID> selectable;
    for (const auto& item : spaceItems) {
        if (item.windowID) {
            selectable.push_back(TarvelloSelectableItemID::space(*item.windowID));
        }
    }
    for (auto id : windowList_.lastVisibleWindowIDs()) {
        selectable.push_back(TarvelloSelectableItemID::window(id));
    }
    return selectable;
}

void BarModel::setSelectedItemID(std::optional<TarvelloSelectableItemID> selection) {
    if (selection == selectedItemID) {
        return;
    }
    selectedItemID = selection;
    fire(events.rebuildSpaceStack);
    mirrorSelectionIntoWindowList();
}

void BarModel::validateItemSelection() {
    if (!selectedItemID) {
        return;
    }
    auto selectable = collectSelectableItemIDs();
    if (std::find(selectable.begin(), selectable.end(), *selectedItemID) == selectable.end()) {
        selectedItemID.reset();
    }
}

void BarModel::mirrorSelectionIntoWindowList() {
    std::optional<std::uint32_t> mirrored;
    if (selectedItemID && selectedItemID->kind == TarvelloSelectableItemID::Kind::window) {
        mirrored = selectedItemID->windowID;
    }
    if (windowList_.selectedWindowID() != mirrored) {
        windowList_.setSelectedWindowID(mirrored);
        windowList_.refreshItemButtonStates();
    }
}

} // namespace tarvello
