#include "foundation/TarvelloSettingsKeyboard.h"
#include "keyboard/GlobalKeyEventMonitor.h"
#include "launcher/panel/LauncherContentInteraction.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/desktop/InputSources.h"

#include <algorithm>

namespace tarvello {

namespace {

constexpr double searchRowHeight = 28;
constexpr double dimmedToggleAlpha = 0.82;

} // namespace

bool LauncherContentInteraction::selectTab(LauncherContentTab tab) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (tab == model_.activeTab)
        return false;
    if (isSwipeInProgress())
        finishSwipeImmediately();
    host_.setSelectedTabSegment(tab);
    // The model keeps the query, clears the selection, file search and page, and asks for a
    // new snapshot; the chrome follows the new tab's placeholder.
    model_.selectTab(tab);
    updateSearchChrome();
    return true;
}

void LauncherContentInteraction::handleTabControlChange(int segment) {
    if (auto tab = launcherContentTabFromRawValue(segment))
        selectTab(*tab);
}

LauncherSearchChrome LauncherContentInteraction::searchChrome() const {
    LauncherSearchChrome chrome;
    chrome.placeholder =
        model_.activeTab == LauncherContentTab::files ? "Search files and folders" : "Search apps";
    chrome.isSearchRowShown = model_.isSearchPresented || !model_.normalizedQuery().empty();
    chrome.containerHeight = chrome.isSearchRowShown ? searchRowHeight : 0;
    chrome.toggleUsesLabelColor = chrome.isSearchRowShown;
    chrome.toggleAlpha = chrome.isSearchRowShown ? 1.0 : dimmedToggleAlpha;
    return chrome;
}

void LauncherContentInteraction::updateSearchChrome() {
    host_.applySearchChrome(searchChrome());
    host_.updateSidebarFocusAppearance();
}

void LauncherContentInteraction::leaveBadgeMode() {
    GlobalKeyEventMonitor::shared().clearLauncherBadgeContext();
    model_.hideBadges();
}

void LauncherContentInteraction::handleSearchToggle() {
    if (model_.isSearchPresented) {
        closeSearch();
    } else {
        openSearch();
    }
}

bool LauncherContentInteraction::openSearch() {
    leaveBadgeMode();
    model_.isSearchPresented = true;
    updateSearchChrome();
    model_.requestApplicationIndexIfNeeded();
    return focusSearchField();
}

void LauncherContentInteraction::beginSearchWithKeyEvent(const LauncherKeyEvent& event) {
    // A window that refuses the field drops the key.
    if (openSearch())
        host_.deliverKeyToSearchField(event);
}

void LauncherContentInteraction::closeSearch() {
    // The source is read while the field still has its text and focus.
    saveSearchInputSource();
    host_.setSearchFieldText("");
    model_.setSearchText("");
    model_.isSearchPresented = false;
    // With the query empty this ends the index request and drops its waiting completions.
    model_.requestApplicationIndexIfNeeded();
    model_.recomputeVisibleEntries(false, false);
    updateSearchChrome();
    restoreFirstResponder();
}

bool LauncherContentInteraction::focusSearchField() {
    if (!host_.hasWindow() || !host_.makeSearchFieldFirstResponder()) {
        publishLauncherKeyboardContext();
        return false;
    }
    publishLauncherKeyboardContext();
    applySearchInputSource();
    scheduleNextTurnFocusFollowUp();
    return true;
}

// The field editor settles its input context only after this turn: apply the source again.
void LauncherContentInteraction::scheduleNextTurnFocusFollowUp() {
    std::weak_ptr<int> alive = lifetime_;
    platform::MainQueue::async([this, alive] {
        if (!alive.lock())
            return;
        publishLauncherKeyboardContext();
        if (host_.isSearchFieldFocused())
            applySearchInputSource();
    });
}

void LauncherContentInteraction::restoreFirstResponder() {
    if (isShowingQuickLookPreview()) {
        host_.makePreviewViewFirstResponder();
    } else if (model_.isSearchPresented) {
        focusSearchField();
        return;
    } else {
        host_.makeContentViewFirstResponder();
    }
    publishLauncherKeyboardContext();
}

void LauncherContentInteraction::publishLauncherKeyboardContext() {
    auto state = ContextualKeyboardLocalTargetState::none;
    if (host_.isWindowVisible() && model_.isLauncherPresentationActive && host_.isKeyWindow()) {
        state = host_.isSearchFieldFocused()
                    ? ContextualKeyboardLocalTargetState::launcherEditableText
                    : ContextualKeyboardLocalTargetState::launcherNonText;
    }
    // The monitor stores it only when it changed and only then re-arms automatic entry.
    GlobalKeyEventMonitor::shared().setContextualKeyboardLocalTargetState(state);
}

void LauncherContentInteraction::searchTextDidChange(const std::string& text) {
    model_.setSearchText(text);
    model_.requestApplicationIndexIfNeeded();
    model_.recomputeVisibleEntries(false, false);
}

void LauncherContentInteraction::searchDidBeginEditing() {
    publishLauncherKeyboardContext();
}

void LauncherContentInteraction::searchDidEndEditing() {
    saveSearchInputSource();
    std::weak_ptr<int> alive = lifetime_;
    platform::MainQueue::async([this, alive] {
        if (alive.lock())
            publishLauncherKeyboardContext();
    });
}

void LauncherContentInteraction::saveSearchInputSource() {
    if (!host_.isSearchFieldFocused())
        return;
    if (auto* context = host_.searchInputContext())
        TarvelloSettings::saveLauncherSearchInputSource(*context);
}

void LauncherContentInteraction::installSearchInputSourceObserver() {
    if (searchInputSourceObserver_)
        return;
    std::weak_ptr<int> alive = lifetime_;
    searchInputSourceObserver_ = platform::InputSources::current().notificationCenter().addObserver(
        platform::selectedKeyboardInputSourceDidChangeNotification, nullptr,
        platform::DispatchQueue::main(), [this, alive](const platform::Notification&) {
            if (alive.lock())
                saveSearchInputSource();
        });
}

void LauncherContentInteraction::applySearchInputSource() {
    if (auto* context = host_.searchInputContext())
        TarvelloSettings::applyLauncherSearchInputSource(*context);
}

} // namespace tarvello
