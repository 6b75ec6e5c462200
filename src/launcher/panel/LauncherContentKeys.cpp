#include "launcher/panel/LauncherContentInteraction.h"
#include "platform/text/CharacterClasses.h"
#include "platform/text/Trimming.h"
#include "platform/text/UTF8.h"

#include <algorithm>

namespace tarvello {

namespace {

namespace K = platform::KeyCode;
namespace M = platform::ModifierFlag;

// Text a typed key may start a search with: printable, and not only white space.
bool typesSearchText(const LauncherKeyEvent& event) {
    if (event.modifierFlags & (M::command | M::option | M::control | M::function))
        return false;
    const auto scalars = platform::decodeUTF8(event.characters);
    if (scalars.empty() || std::any_of(scalars.begin(), scalars.end(), [](char32_t c) {
            return platform::isControlCharacter(c);
        })) {
        return false;
    }
    return !std::all_of(scalars.begin(), scalars.end(),
                        [](char32_t c) { return platform::isWhitespaceOrNewline(c); });
}

} // namespace

LauncherContentInteraction::LauncherContentInteraction(LauncherPanelContentModel& model,
                                                       LauncherContentHost& host)
    : model_(model), host_(host) {}

void LauncherContentInteraction::prepareForPresentation() {
    resetQuickLookPreview();
    model_.prepareForPresentation();
    updateLockToggleAppearance();
    updateSearchChrome();
}

void LauncherContentInteraction::resetAfterDismissal() {
    resetQuickLookPreview();
    resetSwipeAfterDismissal();
    model_.resetAfterDismissal();
    updateLockToggleAppearance();
    updateSearchChrome();
    publishLauncherKeyboardContext();
}

bool LauncherContentInteraction::handleKeyDown(const LauncherKeyEvent& event) {
    if (handleQuickLookKeyDown(event) || host_.handleSidebarKeyDown(event))
        return true;
    if (!model_.isBadgeModeActive() && !isShowingQuickLookPreview() && typesSearchText(event)) {
        beginSearchWithKeyEvent(event);
        return true;
    }
    return handleControlLetter(event) || handleKeyCode(event);
}

bool LauncherContentInteraction::handleControlLetter(const LauncherKeyEvent& event) {
    if (event.strictFlags() != M::control)
        return false;
    switch (event.keyCode) {
    case K::f:
        model_.moveGridSelection(LauncherGridMoveDirection::right);
        return true;
    case K::b:
        model_.moveGridSelection(LauncherGridMoveDirection::left);
        return true;
    case K::p:
        model_.moveGridSelection(LauncherGridMoveDirection::up);
        return true;
    case K::n:
        model_.moveGridSelection(LauncherGridMoveDirection::down);
        return true;
    case K::e:
        showAdjacentPage(+1);
        return true;
    case K::a:
        showAdjacentPage(-1);
        return true;
    default:
        return false;
    }
}

bool LauncherContentInteraction::handleKeyCode(const LauncherKeyEvent& event) {
    switch (event.keyCode) {
    case K::returnKey:
    case K::keypadEnter:
        model_.activateSelectedEntry();
        return true;
    case K::tab:
        if (event.modifierFlags & M::shift) {
            model_.keyboardFocusArea = LauncherKeyboardFocusArea::grid;
            host_.updateSidebarFocusAppearance();
            restoreFirstResponder();
        } else {
            host_.focusSidebar();
        }
        return true;
    case K::space:
        return toggleQuickLookPreview();
    case K::escape:
        escapeCascade();
        return true;
    case K::pageUp:
        showAdjacentPage(-1);
        return true;
    case K::pageDown:
        showAdjacentPage(+1);
        return true;
    case K::leftArrow:
        model_.moveGridSelection(LauncherGridMoveDirection::left);
        return true;
    case K::rightArrow:
        model_.moveGridSelection(LauncherGridMoveDirection::right);
        return true;
    case K::downArrow:
        model_.moveGridSelection(LauncherGridMoveDirection::down);
        return true;
    case K::upArrow:
        model_.moveGridSelection(LauncherGridMoveDirection::up);
        return true;
    default:
        return false;
    }
}

bool LauncherContentInteraction::showAdjacentPage(int step) {
    return model_.showPage(model_.currentPage + step, true);
}

bool LauncherContentInteraction::handleTextFieldCommand(platform::TextEditingCommand command) {
    using enum platform::TextEditingCommand;
    switch (command) {
    case insertNewline:
        model_.activateSelectedEntry();
        return true;
    case cancelOperation:
        escapeCascade();
        return true;
    case moveLeft:
        model_.moveGridSelection(LauncherGridMoveDirection::left);
        return true;
    case moveRight:
        model_.moveGridSelection(LauncherGridMoveDirection::right);
        return true;
    case moveUp:
        model_.moveGridSelection(LauncherGridMoveDirection::up);
        return true;
    case moveDown:
        model_.moveGridSelection(LauncherGridMoveDirection::down);
        return true;
    // Without a page to turn to, the editor moves the caret as usual.
    case moveToBeginningOfLine:
        return showAdjacentPage(-1);
    case moveToEndOfLine:
        return showAdjacentPage(+1);
    }
    return false;
}

void LauncherContentInteraction::escapeCascade() {
    if (model_.isSearchPresented) {
        closeSearch();
    } else if (isShowingQuickLookPreview()) {
        closeQuickLookPreview();
    } else {
        host_.dismissForCancel();
    }
}

void LauncherContentInteraction::handleMouseDown() {
    model_.clearGridSelection();
}

bool LauncherContentInteraction::performItemCommand(LauncherItemCommand command) {
    return model_.performItemCommand(command, host_.isSearchFieldFocused());
}

void LauncherContentInteraction::toggleLock() {
    model_.isLocked = !model_.isLocked;
    updateLockToggleAppearance();
}

void LauncherContentInteraction::updateLockToggleAppearance() {
    host_.updateLockToggleAppearance(launcherLockToggleAppearance(model_.isLocked));
}

} // namespace tarvello
