#include "bar/model/BarModel.h"

#include <algorithm>

namespace tarvello {

namespace {

template <class Key>
const Key* findLabel(const std::vector<std::pair<Key, std::string>>& labels,
                     const std::string& label) {
    auto found = std::find_if(labels.begin(), labels.end(),
                              [&](const auto& entry) { return entry.second == label; });
    return found == labels.end() ? nullptr : &found->first;
}

} // namespace

bool BarModel::toggleOtherSpaces() {
    if (expandedSpaceItems.empty() && !isOtherSpacesExpanded) {
        return false;
    }
    setOtherSpacesExpanded(!isOtherSpacesExpanded);
    return true;
}

void BarModel::presentShortcutBadges(ShortcutBadgeLabelCursors& labels) {
    ShortcutBadgeLabels assigned;
    // Placeholders stand for no window and cannot be pressed.
    for (const auto& item : spaceItems) {
        if (!item.windowID) {
            continue;
        }
        if (auto letter = labels.takeLetter()) {
            assigned.spaces.emplace_back(*item.windowID, *letter);
        }
    }
    for (auto windowID : windowList_.lastVisibleWindowIDs()) {
        if (auto letter = labels.takeLetter()) {
            assigned.windows.emplace_back(windowID, *letter);
        }
    }
    for (auto item : {BarFeatureItem::stash, BarFeatureItem::performance, BarFeatureItem::clock}) {
        // A hidden item uses up no digit.
        if (!events.isFeatureItemShown || !events.isFeatureItemShown(item)) {
            continue;
        }
        if (auto digit = labels.takeDigit()) {
            assigned.features.emplace_back(item, *digit);
        }
    }
    shortcutBadgeLabels = std::move(assigned);
    fire(events.layoutShortcutBadges);
}

void BarModel::clearShortcutBadges() {
    shortcutBadgeLabels = {};
    fire(events.layoutShortcutBadges);
}

bool BarModel::activateItemWithBadgeLabel(const std::string& label) {
    if (const auto* window = findLabel(shortcutBadgeLabels.windows, label)) {
        // A labelled window that has left the list ends the search among the windows only.
        const auto& listed = windowList_.items();
        bool listedNow = std::any_of(listed.begin(), listed.end(),
                                     [&](const auto& item) { return item.windowID == *window; });
        if (listedNow) {
            if (events.performWindowAction) {
                events.performWindowAction(*window);
            }
            return true;
        }
    }
    if (const auto* space = findLabel(shortcutBadgeLabels.spaces, label)) {
        if (events.pressSpaceButton && events.pressSpaceButton(*space)) {
            fire(events.resignKey);
            return true;
        }
    }
    if (const auto* feature = findLabel(shortcutBadgeLabels.features, label)) {
        if (events.isFeatureItemShown && events.isFeatureItemShown(*feature)) {
            if (events.pressFeatureItem) {
                events.pressFeatureItem(*feature);
            }
            fire(events.resignKey);
            return true;
        }
    }
    return false;
}

bool BarModel::openContextMenuForBadgeLabel(const std::string& label) {
    const auto* window = findLabel(shortcutBadgeLabels.windows, label);
    if (!window) {
        return false;
    }
    auto windowID = *window;
    // The window list's badges go before the menu covers them.
    shortcutBadgeLabels.windows.clear();
    fire(events.layoutShortcutBadges);
    if (events.showWindowContextMenu) {
        events.showWindowContextMenu(windowID);
    }
    return true;
}

} // namespace tarvello
