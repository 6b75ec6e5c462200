#pragma once

#include "launcher/panel/LauncherContentHost.h"
#include "launcher/panel/LauncherPanelContentModel.h"

#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace tarvello {

// A row's context menu: "Remove from Sidebar" for a user folder of the files tab, "Remove from
// History" for a recommended command.
struct LauncherSidebarContextMenu {
    struct RemoveFromSidebar {
        LauncherGlobalSidebarAction action;
    };
    struct RemoveFromHistory {
        LauncherAXMenuCommandItem command;
    };
    std::variant<RemoveFromSidebar, RemoveFromHistory> item;

    std::string title() const {
        return std::holds_alternative<RemoveFromSidebar>(item) ? "Remove from Sidebar"
                                                               : "Remove from History";
    }
};

// The command sidebar's logic over the content model and the view's table: the reload that
// keeps the selected row by identity, what a row does when activated, going back, and the rows'
// context menus. Main thread.
class LauncherSidebarInteraction final {
public:
    LauncherSidebarInteraction(LauncherPanelContentModel& model, LauncherContentHost& host)
        : model_(model), host_(host) {}

    // The rows for the selection and the navigation state.
    std::vector<LauncherSidebarRow> makeSidebarRows() const;
    // The harvested tree only while it belongs to the selected, running application.
    std::vector<LauncherAXMenuNode> menuRootNodesForSelection() const;

    void reloadSidebar();
    // False when the row takes no activation; changes nothing then.
    bool activateSidebarRow(int row);
    // One step back; false when there is nothing to go back from.
    bool navigateSidebarBack();
    // None in demo mode, for an invalid row and for rows without a menu.
    std::optional<LauncherSidebarContextMenu> sidebarContextMenu(int row) const;
    // The chosen item: the folder leaves the sidebar, or the command's usage is forgotten.
    void performContextMenuItem(const LauncherSidebarContextMenu& menu);

    // Keys while the sidebar has focus; false lets the grid's handling see the key.
    bool handleSidebarKeyDown(const LauncherKeyEvent& event);
    // Into the sidebar: its selected row, else the first selectable one; an empty sidebar
    // beeps and keeps the grid.
    void focusSidebar();
    void focusGrid();
    // One selectable row down (+1) or up (-1); silent at either end.
    void moveSidebarSelection(int delta);
    // One page of visible selectable rows; beeps when it cannot move.
    void stepSidebarSelection(int direction);
    void selectSidebarBoundaryRow(bool first);
    // The rows the selection may stop on, in table order.
    std::vector<int> selectableSidebarRowIndices() const;

    // Gives the keyboard back: to the preview, else the search field, else the content view.
    std::function<void()> restoreFirstResponder;

    bool isValidRow(int row) const {
        return row >= 0 && static_cast<std::size_t>(row) < model_.cachedSidebarRows.size();
    }

private:
    bool activateRow(const LauncherSidebarRow& row);
    bool activateWindowRow(const LauncherSidebarWindowItem& item);
    bool openSubmenu(const LauncherAXMenuNode& node);
    // Selects the first row of that kind after a reload, and shows it.
    void selectFirstRow(LauncherSidebarRow::Kind kind);

    LauncherPanelContentModel& model_;
    LauncherContentHost& host_;
};

} // namespace tarvello
