#include "launcher/panel/LauncherSidebarInteraction.h"

#include "launcher/catalog/running/LauncherRunningApplications.h"
#include "launcher/commands/LauncherSidebarRows.h"
#include "runtime/LaunchSwitches.h"
#include "storage/database/TarvelloSettingsDatabase.h"
#include "tracking/Application.h"
#include "tracking/Window.h"
#include "tracking/Windows.h"

#include <algorithm>

namespace tarvello {

namespace {

using Row = LauncherSidebarRow;

} // namespace

std::vector<LauncherAXMenuNode> LauncherSidebarInteraction::menuRootNodesForSelection() const {
    auto application = model_.selectedApplicationItem();
    if (!application || !application->runningState || !model_.menuCommandsSelectionKey ||
        *model_.menuCommandsSelectionKey != application->canonicalPath()) {
        return {};
    }
    return model_.menuRootNodes;
}

std::vector<LauncherSidebarRow> LauncherSidebarInteraction::makeSidebarRows() const {
    return buildLauncherSidebarRows(
        model_.activeTab, model_.selectedApplicationItem(), model_.selectedRecentItem(),
        model_.applicationRecentSourceItems(), model_.snapshot(), menuRootNodesForSelection(),
        model_.menuNavigationIndices, model_.isShowingApplicationRecentFiles,
        model_.isShowingFileOpenWithOverflow);
}

void LauncherSidebarInteraction::reloadSidebar() {
    host_.cancelSidebarHoverToolTip();
    model_.isReloadingCommandTable = true;
    std::optional<LauncherSidebarRowIdentity> remembered;
    if (auto selected = host_.selectedSidebarRow();
        model_.keyboardFocusArea == LauncherKeyboardFocusArea::sidebar && selected &&
        isValidRow(*selected)) {
        remembered = model_.cachedSidebarRows[static_cast<std::size_t>(*selected)].identity();
    }
    model_.cachedSidebarRows = makeSidebarRows();
    host_.assignBadgeLetters();
    host_.reloadCommandTable();
    std::optional<int> reselected;
    if (remembered) {
        const auto& rows = model_.cachedSidebarRows;
        for (std::size_t index = 0; index < rows.size(); ++index) {
            if (rows[index].identity() == *remembered) {
                reselected = static_cast<int>(index);
                break;
            }
        }
        if (reselected) {
            host_.selectSidebarRow(*reselected);
        } else {
            host_.deselectAllSidebarRows();
        }
    }
    host_.sizeCommandTable();
    if (reselected) {
        host_.scrollSidebarRowToVisible(*reselected);
    } else if (!model_.cachedSidebarRows.empty()) {
        host_.scrollSidebarRowToVisible(0);
    }
    model_.isReloadingCommandTable = false;
    if (model_.isBadgeModeActive()) {
        host_.assignBadgeLetters();
    }
    host_.refreshSidebarHover();
    host_.updateSidebarFocusAppearance();
}

void LauncherSidebarInteraction::selectFirstRow(LauncherSidebarRow::Kind kind) {
    const auto& rows = model_.cachedSidebarRows;
    for (std::size_t index = 0; index < rows.size(); ++index) {
        if (rows[index].kind() == kind) {
            host_.selectSidebarRow(static_cast<int>(index));
            return;
        }
    }
}

bool LauncherSidebarInteraction::activateSidebarRow(int row) {
    if (!isValidRow(row)) {
        return false;
    }
    // A copy: activation reloads the rows.
    auto chosen = model_.cachedSidebarRows[static_cast<std::size_t>(row)];
    return activateRow(chosen);
}

bool LauncherSidebarInteraction::activateWindowRow(const LauncherSidebarWindowItem& item) {
    auto application = model_.selectedApplicationItem();
    if (application) {
        if (auto identity = application->runtimeProcessIdentity()) {
            auto running = runningApplicationForIdentity(*identity);
            auto window = Windows::lookupWindow(item.windowID);
            auto owner = window ? window->application() : nullptr;
            if (!running || !owner || !owner->runningApplication ||
                owner->runningApplication->processIdentifier() != identity->processIdentifier) {
                return false;
            }
        }
    }
    if (auto delegate = model_.delegate()) {
        delegate->focusSidebarWindow(item.windowID);
    }
    return true;
}

bool LauncherSidebarInteraction::openSubmenu(const LauncherAXMenuNode& node) {
    if (!model_.selectedApplicationItem()) {
        return false;
    }
    auto level =
        resolveMenuNavigation(menuRootNodesForSelection(), model_.menuNavigationIndices).level;
    for (std::size_t index = 0; index < level.size(); ++index) {
        if (level[index].id == node.id) {
            model_.menuNavigationIndices.push_back(static_cast<int>(index));
            reloadSidebar();
            return true;
        }
    }
    return false;
}

bool LauncherSidebarInteraction::activateRow(const LauncherSidebarRow& row) {
    const bool demo = isDemoModeEnabled();
    auto delegate = model_.delegate();
    auto application = model_.selectedApplicationItem();
    auto file = model_.selectedRecentItem();
    if (const auto* action = row.as<LauncherGlobalSidebarAction>()) {
        if (delegate) {
            delegate->performGlobalSidebarAction(*action);
        }
        return true;
    }
    if (const auto* window = row.as<LauncherSidebarWindowItem>()) {
        return activateWindowRow(*window);
    }
    if (const auto* item = row.as<LauncherSidebarActionItem>()) {
        if (!application || !item->isEnabled) {
            return false;
        }
        if (delegate && !demo) {
            delegate->performApplicationAction(item->action, *application);
        }
        return true;
    }
    if (const auto* recents = row.as<Row::ApplicationRecentFiles>()) {
        if (!application || recents->items.empty()) {
            return false;
        }
        model_.menuNavigationIndices.clear();
        model_.isShowingApplicationRecentFiles = true;
        reloadSidebar();
        selectFirstRow(Row::Kind::applicationRecentItem);
        return true;
    }
    if (const auto* recent = row.as<LauncherSidebarApplicationRecentItem>()) {
        auto url = application ? application->installedApplicationURL() : std::nullopt;
        if (!url || !recent->isEnabled) {
            return false;
        }
        if (delegate && !demo) {
            delegate->openFileWithApplication(recent->item, *url);
        }
        return true;
    }
    if (const auto* item = row.as<LauncherSidebarFileActionItem>()) {
        if (!file || !item->isEnabled) {
            return false;
        }
        if (delegate && !demo) {
            delegate->performFileAction(item->action, *file);
        }
        return true;
    }
    if (const auto* openWith = row.as<LauncherSidebarFileOpenWithItem>()) {
        if (!file || !openWith->isEnabled) {
            return false;
        }
        if (delegate && !demo) {
            delegate->openFileWithApplication(*file, openWith->applicationURL);
        }
        return true;
    }
    if (row.as<Row::FileOpenWithMore>()) {
        if (!file) {
            return false;
        }
        model_.isShowingFileOpenWithOverflow = true;
        reloadSidebar();
        return true;
    }
    const LauncherAXMenuCommandItem* command = nullptr;
    if (const auto* recommended = row.as<Row::RecommendedCommand>()) {
        command = &recommended->command;
    } else if (const auto* node = row.as<Row::MenuNode>()) {
        if (!node->node.command) {
            return openSubmenu(node->node);
        }
        command = &*node->node.command;
    }
    if (command) {
        if (!application || !command->isEnabled) {
            return false;
        }
        if (delegate && !demo) {
            delegate->performMenuCommand(*command, *application);
        }
        return true;
    }
    if (row.as<Row::Back>()) {
        return navigateSidebarBack();
    }
    return false; // a section header
}

bool LauncherSidebarInteraction::navigateSidebarBack() {
    if (model_.isShowingApplicationRecentFiles) {
        model_.isShowingApplicationRecentFiles = false;
        reloadSidebar();
        selectFirstRow(Row::Kind::applicationRecentFiles);
        return true;
    }
    if (model_.selectedRecentItem() && model_.isShowingFileOpenWithOverflow) {
        model_.isShowingFileOpenWithOverflow = false;
        reloadSidebar();
        return true;
    }
    if (!model_.menuNavigationIndices.empty()) {
        model_.menuNavigationIndices.pop_back();
        reloadSidebar();
        return true;
    }
    return false;
}

std::optional<LauncherSidebarContextMenu>
LauncherSidebarInteraction::sidebarContextMenu(int row) const {
    if (isDemoModeEnabled() || !isValidRow(row)) {
        return std::nullopt;
    }
    const auto& chosen = model_.cachedSidebarRows[static_cast<std::size_t>(row)];
    if (const auto* recommended = chosen.as<Row::RecommendedCommand>()) {
        return LauncherSidebarContextMenu{
            LauncherSidebarContextMenu::RemoveFromHistory{recommended->command}};
    }
    const auto* action = chosen.as<LauncherGlobalSidebarAction>();
    if (action && action->userFolderValue() && model_.activeTab == LauncherContentTab::files) {
        return LauncherSidebarContextMenu{LauncherSidebarContextMenu::RemoveFromSidebar{*action}};
    }
    return std::nullopt;
}

void LauncherSidebarInteraction::performContextMenuItem(const LauncherSidebarContextMenu& menu) {
    auto delegate = model_.delegate();
    if (!delegate) {
        return;
    }
    if (const auto* remove =
            std::get_if<LauncherSidebarContextMenu::RemoveFromSidebar>(&menu.item)) {
        delegate->removeUserFolder(remove->action);
        return;
    }
    const auto& command =
        std::get<LauncherSidebarContextMenu::RemoveFromHistory>(menu.item).command;
    if (auto database = TarvelloSettingsDatabase::shared()) {
        database->queue().sync([&] {
            database->removeMenuCommandUsage(command.usageKey.applicationSelectionKey,
                                             command.usageKey.commandKey);
        });
    }
    reloadSidebar();
}

// Keys.

std::vector<int> LauncherSidebarInteraction::selectableSidebarRowIndices() const {
    std::vector<int> indices;
    const auto& rows = model_.cachedSidebarRows;
    for (std::size_t index = 0; index < rows.size(); ++index) {
        if (rows[index].isSelectable()) {
            indices.push_back(static_cast<int>(index));
        }
    }
    return indices;
}

void LauncherSidebarInteraction::focusGrid() {
    model_.keyboardFocusArea = LauncherKeyboardFocusArea::grid;
    host_.updateSidebarFocusAppearance();
    if (restoreFirstResponder) {
        restoreFirstResponder();
    }
}

void LauncherSidebarInteraction::focusSidebar() {
    if (model_.cachedSidebarRows.empty()) {
        host_.beep();
        return;
    }
    model_.keyboardFocusArea = LauncherKeyboardFocusArea::sidebar;
    if (auto selected = host_.selectedSidebarRow(); selected && isValidRow(*selected)) {
        host_.scrollSidebarRowToVisible(*selected);
    } else {
        auto selectable = selectableSidebarRowIndices();
        host_.selectSidebarRow(selectable.empty() ? 0 : selectable.front());
    }
    host_.updateSidebarFocusAppearance();
    if (restoreFirstResponder) {
        restoreFirstResponder();
    }
}

void LauncherSidebarInteraction::moveSidebarSelection(int delta) {
    auto selectable = selectableSidebarRowIndices();
    if (selectable.empty()) {
        return;
    }
    auto selected = host_.selectedSidebarRow();
    auto found =
        selected ? std::find(selectable.begin(), selectable.end(), *selected) : selectable.end();
    if (found == selectable.end()) {
        host_.selectSidebarRow(delta > 0 ? selectable.front() : selectable.back());
        return;
    }
    const auto position = (found - selectable.begin()) + delta;
    if (position < 0 || position >= static_cast<std::ptrdiff_t>(selectable.size())) {
        return;
    }
    host_.selectSidebarRow(selectable[static_cast<std::size_t>(position)]);
}

void LauncherSidebarInteraction::stepSidebarSelection(int direction) {
    auto selectable = selectableSidebarRowIndices();
    if (selectable.empty()) {
        host_.beep();
        return;
    }
    std::ptrdiff_t pageSize = 0;
    for (int row : host_.visibleSidebarRowIndexes()) {
        pageSize += isValidRow(row) &&
                    model_.cachedSidebarRows[static_cast<std::size_t>(row)].isSelectable();
    }
    pageSize = std::max<std::ptrdiff_t>(pageSize, 1);
    const std::ptrdiff_t last = static_cast<std::ptrdiff_t>(selectable.size()) - 1;
    auto selected = host_.selectedSidebarRow();
    auto found =
        selected ? std::find(selectable.begin(), selectable.end(), *selected) : selectable.end();
    std::ptrdiff_t start = found != selectable.end() ? found - selectable.begin()
                           : direction > 0           ? 0
                                                     : last;
    const auto target = std::clamp<std::ptrdiff_t>(start + direction * pageSize, 0, last);
    const int row = selectable[static_cast<std::size_t>(target)];
    if (selected == row) {
        host_.beep();
        return;
    }
    host_.selectSidebarRow(row);
}

void LauncherSidebarInteraction::selectSidebarBoundaryRow(bool first) {
    auto selectable = selectableSidebarRowIndices();
    if (selectable.empty()) {
        host_.beep();
        return;
    }
    host_.selectSidebarRow(first ? selectable.front() : selectable.back());
}

bool LauncherSidebarInteraction::handleSidebarKeyDown(const LauncherKeyEvent& event) {
    namespace Key = platform::KeyCode;
    namespace Flag = platform::ModifierFlag;
    if (model_.keyboardFocusArea != LauncherKeyboardFocusArea::sidebar ||
        model_.isSearchPresented) {
        return false;
    }
    if (event.strictFlags() == Flag::control) {
        switch (event.keyCode) {
        case Key::f:
            return false;
        case Key::b:
            focusGrid();
            return true;
        case Key::p:
            moveSidebarSelection(-1);
            return true;
        case Key::n:
            moveSidebarSelection(1);
            return true;
        default:
            break;
        }
    }
    const bool isVertical = event.keyCode == Key::downArrow || event.keyCode == Key::upArrow;
    if (!model_.isShowingQuickLookPreview && isVertical) {
        const bool down = event.keyCode == Key::downArrow;
        if (event.plainFlags() == Flag::command) {
            selectSidebarBoundaryRow(!down);
            return true;
        }
        if (event.plainFlags() == Flag::option) {
            stepSidebarSelection(down ? 1 : -1);
            return true;
        }
    }
    switch (event.keyCode) {
    case Key::returnKey:
    case Key::keypadEnter:
        if (auto selected = host_.selectedSidebarRow()) {
            activateSidebarRow(*selected);
        } else {
            host_.beep();
        }
        return true;
    case Key::tab:
    case Key::leftArrow:
        focusGrid();
        return true;
    case Key::deleteKey:
        if (model_.isShowingApplicationRecentFiles || model_.isShowingFileOpenWithOverflow ||
            !model_.menuNavigationIndices.empty()) {
            return navigateSidebarBack();
        }
        return false;
    case Key::home:
        selectSidebarBoundaryRow(true);
        return true;
    case Key::end:
        selectSidebarBoundaryRow(false);
        return true;
    case Key::pageUp:
        stepSidebarSelection(-1);
        return true;
    case Key::pageDown:
        stepSidebarSelection(1);
        return true;
    case Key::downArrow:
        moveSidebarSelection(1);
        return true;
    case Key::upArrow:
        moveSidebarSelection(-1);
        return true;
    default:
        return false;
    }
}

} // namespace tarvello
