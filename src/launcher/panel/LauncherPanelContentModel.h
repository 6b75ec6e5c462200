#pragma once

#include "launcher/catalog/LauncherApplicationGridLayout.h"
#include "launcher/catalog/LauncherSnapshot.h"
#include "launcher/commands/LauncherAXMenu.h"
#include "launcher/commands/LauncherContentTab.h"
#include "launcher/commands/LauncherSidebarRow.h"
#include "launcher/panel/LauncherApplicationSearchCache.h"
#include "launcher/panel/LauncherGridEntry.h"
#include "launcher/panel/LauncherItemCommand.h"
#include "launcher/panel/LauncherPanelContentDelegate.h"
#include "launcher/panel/LauncherPanelContentServices.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvello {

// Where keyboard input of the Launcher goes: the grid or the command sidebar.
enum class LauncherKeyboardFocusArea { grid, sidebar };

// The state of the Launcher's content view without its widgets: the snapshot shown, the entries
// of the active tab, the selection, the page, the file search and the sidebar's selection-bound
// content. The view wraps one and redraws when told. Main thread only.
class LauncherPanelContentModel final {
public:
    static constexpr int pageSize = 20;
    static constexpr std::size_t applicationSearchLimit = 40;
    static constexpr std::size_t fileEntryLimit = 300;
    static constexpr int runningGroupColumns = 4;
    static constexpr double quitAnchorLifetime = 5.0;

    // Where the selection stood when an application was quit from a locked panel.
    struct PendingApplicationQuitSelectionAnchor {
        std::string selectionKey;
        int slotIndex = 0;
        LauncherContentTab tab = LauncherContentTab::applications;
        std::string query;
        double createdAt = 0; // monotonic uptime, so a wall-clock change cannot expire it
        bool operator==(const PendingApplicationQuitSelectionAnchor&) const = default;
    };

    // What the view does in answer; each may be empty.
    struct Hooks {
        std::function<void()> didApplyEntries; // grid, path bar, page dots, empty state
        std::function<void()> reloadSidebar;   // the command sidebar's rows
        std::function<void()> selectedApplicationMayHaveChanged;
        std::function<void()> didChangeSelection;    // path bar, tile marks; no grid reload
        std::function<void()> didChangePage;         // grid reload, page dots
        std::function<void()> restoreFirstResponder; // back to the search field
        std::function<void()> closeQuickLookPreview;
        // The sidebar's letters: fills (badge mode on) or empties the four badge maps.
        std::function<void()> assignBadgeLetters;
        std::function<void()> applyGridBadges;
        std::function<void()> reloadCommandTable;
        std::function<bool(int row)> activateSidebarRow;
        std::function<void()> reloadCatalogSnapshot; // the controller's, after a tab switch
    };

    explicit LauncherPanelContentModel(std::shared_ptr<LauncherPanelContentServices> services);
    LauncherPanelContentModel(const LauncherPanelContentModel&) = delete;
    LauncherPanelContentModel& operator=(const LauncherPanelContentModel&) = delete;

    void setHooks(Hooks hooks) { hooks_ = std::move(hooks); }
    void setDelegate(std::weak_ptr<LauncherPanelContentDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    // Presentation cycle.
    void prepareForPresentation();
    void resetAfterDismissal();
    // New applications are shown once their lists are prepared off the main thread; the
    // entries shown stay until then (a search in between prepares them at once).
    void applySnapshot(std::vector<LauncherApplicationItem> applications,
                       std::vector<LauncherRecentItem> recentItems, bool keepCurrentRecentItems);
    // Runs `work` once the entries of the snapshot just applied are shown: now, or when its
    // applications are prepared. Dropped by a dismissal or a new presentation.
    void afterSnapshotEntries(std::function<void()> work);
    std::vector<std::string> currentPageItemURLs() const;
    void setMenuCommandTree(std::vector<LauncherAXMenuNode> roots,
                            std::optional<std::string> selectionKey);

    // Switches tabs, keeping the typed query; false when the tab is already shown. The view ends
    // a running swipe and refreshes its search chrome around it.
    bool selectTab(LauncherContentTab tab);

    // Visible entries.
    static std::string normalizedQuery(std::string_view text);
    std::string normalizedQuery() const { return normalizedQuery(searchText_); }
    void recomputeVisibleEntries(bool preserveOrder, bool forceFirstSelection);
    void resetFileSearch();
    void applyFileNameSearchResults(std::vector<LauncherRecentItem> results,
                                    const std::string& tag);
    void applyFileContentSearchResults(std::vector<LauncherRecentItem> results,
                                       const std::string& tag);
    void requestApplicationIndexIfNeeded();
    void applyApplicationIndexRefresh(const std::vector<LauncherApplicationItem>& items,
                                      bool isFinal);

    // Selection and page.
    std::optional<LauncherGridEntry> selectedEntry() const;
    std::optional<LauncherApplicationItem> selectedApplicationItem() const;
    std::optional<LauncherRecentItem> selectedRecentItem() const;
    std::vector<LauncherGridEntry> entriesOnPage(int page) const;
    int pageCount() const;
    void rememberQuitSelectionAnchor(const LauncherApplicationItem& item);
    void applyResolvedApplicationRecentItems(std::vector<LauncherRecentItem> items,
                                             std::vector<LauncherRecentItem> sourceItems,
                                             const std::string& canonicalPath);
    std::vector<LauncherRecentItem> applicationRecentSourceItems() const;

    // Keyboard selection, activation and item commands.
    std::optional<int> selectedSlotIndex() const;
    void moveGridSelection(LauncherGridMoveDirection direction);
    void selectSlot(int index);
    void selectEntry(const LauncherGridEntry& entry, bool restoreFocus);
    void clearGridSelection();
    void activateSelectedEntry();
    void openEntry(const LauncherGridEntry& entry);
    // False when the key is not handled here and goes on to the focused text.
    bool performItemCommand(LauncherItemCommand command, bool isEditingSearchText);

    // Badge mode and pages.
    void refreshForPresentation();
    void hideBadges();
    bool activateBadge(std::string_view letter);
    bool showPage(int index, bool beepOnFailure);
    bool isBadgeModeActive() const { return isBadgeModeActive_; }
    // "a" to "z" for the grid; "1" to "9", then "0", for the sidebar.
    static const std::vector<std::string>& launcherBadgeLetters();
    static const std::vector<std::string>& launcherSidebarBadgeLabels();
    // Fills the four maps from the current page and the visible sidebar rows (in order), or
    // empties them outside badge mode. Returns the rows that carried or now carry a digit,
    // ascending: the rows to redraw.
    std::vector<int> assignBadgeLabels(const std::vector<int>& visibleSidebarRows);
    std::map<std::string, std::string> gridBadgeLabelsBySelectionKey;
    std::map<std::string, LauncherGridEntry> gridBadgeEntryByCharacter;
    std::map<int, std::string> sidebarBadgeLabelsByRow;
    std::map<std::string, int> sidebarBadgeRowByCharacter;

    // Set by the view while a Quick Look preview is shown.
    bool isShowingQuickLookPreview = false;

    // Plain state the view and the controller read and set.
    LauncherContentTab activeTab = LauncherContentTab::applications;
    bool isLauncherPresentationActive = false;
    bool isLocked = false;
    bool isSearchPresented = false;
    LauncherKeyboardFocusArea keyboardFocusArea = LauncherKeyboardFocusArea::grid;
    std::optional<std::string> selectedEntryKey;
    int currentPage = 0;

    const std::string& searchText() const { return searchText_; }
    void setSearchText(std::string text) { searchText_ = std::move(text); }

    const LauncherSnapshot& snapshot() const { return *snapshot_; }
    bool isLoading() const { return isLoading_; }
    const std::vector<LauncherGridEntry>& visibleEntries() const { return visibleEntries_; }
    const std::vector<LauncherGridSlot>& visibleGridSlots() const { return visibleGridSlots_; }
    const std::optional<LauncherApplicationGridLayout>& applicationGridLayout() const {
        return applicationGridLayout_;
    }
    const std::optional<PendingApplicationQuitSelectionAnchor>& pendingQuitAnchor() const {
        return pendingQuitAnchor_;
    }

    bool isFileSearchInFlight() const { return isFileSearchInFlight_; }
    bool isFileContentSearchPending() const { return isFileContentSearchPending_; }
    bool isApplicationIndexInFlight() const { return isApplicationIndexInFlight_; }

    // The sidebar's rows as the table shows them, one per table row.
    std::vector<LauncherSidebarRow> cachedSidebarRows;
    bool isReloadingCommandTable = false;
    std::shared_ptr<LauncherPanelContentDelegate> delegate() const { return delegate_.lock(); }

    // The sidebar's selection-bound content.
    std::vector<LauncherAXMenuNode> menuRootNodes;
    std::optional<std::string> menuCommandsSelectionKey;
    std::vector<int> menuNavigationIndices;
    bool isShowingApplicationRecentFiles = false;
    bool isShowingFileOpenWithOverflow = false;
    std::optional<std::string> lastNotifiedApplicationSelectionKey;
    const std::vector<LauncherRecentItem>& resolvedApplicationRecentItems() const {
        return resolvedRecentItems_;
    }
    const std::optional<std::vector<LauncherRecentItem>>&
    resolvedApplicationRecentSourceItems() const {
        return resolvedRecentSourceItems_;
    }
    const std::optional<std::string>& resolvedApplicationRecentSelectionKey() const {
        return resolvedRecentSelectionKey_;
    }
    // The controller forgets the shown recent documents when another application is selected.
    void clearResolvedApplicationRecentItems(std::optional<std::string> selectionKey);

private:
    std::vector<LauncherGridEntry> updateFileEntries(const std::string& query);
    std::vector<LauncherRecentItem> recentMatches(const std::string& query) const;
    std::vector<LauncherGridEntry> mergedFileEntries(const std::string& query) const;
    void keepLockedEntryOrder(const std::vector<LauncherGridEntry>& previousEntries,
                              const std::optional<std::string>& previousKey, int previousPage);
    // Entries waiting for the application lists being prepared.
    struct AwaitedEntries {
        bool endsLoading = false;       // a snapshot's: its entries end the loading
        bool followsFirstEntry = false; // an index refresh's: a selection on the first follows
    };
    void awaitApplicationLists(AwaitedEntries awaited);
    // The snapshot's applications, kept alive with it.
    std::shared_ptr<const std::vector<LauncherApplicationItem>> snapshotApplications() const {
        return {snapshot_, &snapshot_->applications};
    }
    void applicationListsPrepared();
    void applyAwaitedEntries();
    void rebuildGridSlots(const std::string& query);
    void applyVisibleEntries(const std::string& query, bool forceFirstSelection);
    void updatePrimarySelection(const std::string& query, bool force);
    void applyPendingQuitSelectionAnchor(const std::string& query);
    void clampPageToSelection();
    void resetSidebarDrillDown();
    void setBadgeMode(bool active);
    void refreshSelection(std::optional<std::string> key, bool clampPage);
    void resetSidebarContent();
    bool firstEntryHoldsSelection() const;

    std::shared_ptr<LauncherPanelContentServices> services_;
    Hooks hooks_;
    std::weak_ptr<LauncherPanelContentDelegate> delegate_;
    bool isBadgeModeActive_ = false;
    // Completions hold this weakly, so none reaches a destroyed model.
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);

    std::string searchText_;
    // Shared with the search lists prepared of its applications, which keep them, not a copy.
    std::shared_ptr<const LauncherSnapshot> snapshot_;
    bool isLoading_ = false;
    std::vector<LauncherGridEntry> visibleEntries_;
    std::vector<LauncherGridSlot> visibleGridSlots_;
    std::optional<LauncherApplicationGridLayout> applicationGridLayout_;
    std::optional<std::string> lastPrimaryCandidateQuery_;
    std::optional<PendingApplicationQuitSelectionAnchor> pendingQuitAnchor_;

    bool isFileSearchInFlight_ = false;
    bool isFileContentSearchPending_ = false;
    std::vector<LauncherRecentItem> fileSearchResults_;
    std::vector<LauncherRecentItem> fileSearchContentResults_;
    std::optional<std::string> fileSearchResultsQuery_;
    std::optional<std::string> fileSearchInFlightQuery_;

    // Shared with the search cache's lists, not copied.
    std::shared_ptr<const std::vector<LauncherApplicationItem>> allApplications_ =
        std::make_shared<const std::vector<LauncherApplicationItem>>();
    // Prepared once per list of applications, off the main thread: a keystroke only searches.
    LauncherApplicationSearchCache applicationSearchCache_{[this] { applicationListsPrepared(); }};
    std::optional<AwaitedEntries> awaitedEntries_;
    std::vector<std::function<void()>> afterAwaitedEntries_;
    bool isApplicationIndexInFlight_ = false;
    bool hasRequestedApplicationIndex_ = false;
    bool demoIndexIsSnapshot_ = false; // demo mode: `allApplications_` are the snapshot's

    std::vector<LauncherRecentItem> resolvedRecentItems_;
    std::optional<std::vector<LauncherRecentItem>> resolvedRecentSourceItems_;
    std::optional<std::string> resolvedRecentSelectionKey_;
};

} // namespace tarvello
