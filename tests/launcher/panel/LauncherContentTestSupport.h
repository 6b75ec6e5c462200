#pragma once

#include "keyboard/GlobalKeyEventMonitor.h"
#include "keyboard/KeyboardLayerServices.h"
#include "launcher/panel/LauncherContentInteraction.h"
#include "platform/sim/SimulatedDesktop.h"
#include "platform/sim/SimulatedFileSystemAccess.h"
#include "support/TemporaryFolder.h"
#include "support/TestEnvironment.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tarvello::testing {

// The content view's widgets as a recording: who holds the keyboard, what the chrome shows, the
// preview overlay and the swipe's render grids.
class RecordingContentHost final : public LauncherContentHost {
public:
    enum class Responder { none, content, searchField, preview };

    bool hasWindow() const override { return windowExists; }
    bool isWindowVisible() const override { return windowVisible; }
    bool isKeyWindow() const override { return keyWindow; }
    bool makeSearchFieldFirstResponder() override {
        if (!fieldAcceptsFocus)
            return false;
        responder = Responder::searchField;
        return true;
    }
    void makeContentViewFirstResponder() override { responder = Responder::content; }
    void makePreviewViewFirstResponder() override { responder = Responder::preview; }
    bool isSearchFieldFocused() const override { return responder == Responder::searchField; }
    void deliverKeyToSearchField(const LauncherKeyEvent& event) override {
        fieldText += event.characters;
    }
    platform::InputSources* searchInputContext() override { return inputContext; }
    void beep() override { ++beeps; }
    void dismissForCancel() override { ++dismissals; }

    void setSearchFieldText(const std::string& text) override {
        calls.push_back("field text '" + text + "'");
        fieldText = text;
    }
    void applySearchChrome(const LauncherSearchChrome& value) override { chrome = value; }
    void setSelectedTabSegment(LauncherContentTab tab) override { segment = tab; }
    void updateLockToggleAppearance(const LauncherLockToggleAppearance& value) override {
        lock = value;
    }
    void applyEmptyState(const LauncherEmptyState& state) override { emptyState = state; }

    void updateSidebarFocusAppearance() override { ++sidebarFocusUpdates; }
    bool handleSidebarKeyDown(const LauncherKeyEvent&) override { return sidebarTakesKeys; }
    void focusSidebar() override { calls.push_back("focus sidebar"); }
    void selectSidebarBoundaryRow(bool first) override {
        calls.push_back(first ? "sidebar first row" : "sidebar last row");
    }
    void stepSidebarSelection(int step) override {
        calls.push_back("sidebar step " + std::to_string(step));
    }
    bool navigateSidebarBack() override {
        calls.push_back("sidebar back");
        return true;
    }
    void reloadSidebar() override { ++sidebarReloads; }
    std::vector<std::optional<LauncherRecentItem>> sidebarRecentItemRows() const override {
        return sidebarRows;
    }
    std::optional<int> selectedSidebarRow() const override { return sidebarSelection; }
    void selectSidebarRow(int row) override { sidebarSelection = row; }
    void deselectAllSidebarRows() override { sidebarSelection.reset(); }
    std::vector<int> visibleSidebarRowIndexes() const override { return visibleSidebarRows; }
    bool isPointInCommandSidebar(LauncherViewPoint point) const override { return point.x >= 390; }
    int commandTableRowCount() const override { return static_cast<int>(sidebarRows.size()); }
    void scrollCommandSidebar(const LauncherScrollEvent&) override { ++sidebarScrolls; }

    void refreshGridAfterReselection() override { ++gridReselections; }
    void passScrollEventOn(const LauncherScrollEvent&) override { ++passedScrolls; }

    bool makePreviewView(const LauncherRecentItem& item) override {
        if (previewFails)
            return false;
        ++previewViewsMade;
        previewedURL = item.url;
        return true;
    }
    void closePreviewView() override { ++previewViewsClosed; }
    void setQuickLookOverlay(bool visible, const std::string& title) override {
        overlayVisible = visible;
        overlayTitle = title;
    }
    void setQuickLookKeyMonitorInstalled(bool installed) override {
        keyMonitorInstalled = installed;
    }
    LauncherPreviewContentType previewContentType(const std::string& url) const override {
        const auto found = contentTypes.find(url);
        return found == contentTypes.end() ? LauncherPreviewContentType::unknown : found->second;
    }
    bool scrollPreviewDocument(platform::VirtualKeyCode key) override {
        if (!previewHasDocument)
            return false;
        scrolledKeys.push_back(key);
        return true;
    }
    void forwardKeyToPreview(const LauncherKeyEvent& event) override {
        forwardedKeys.push_back(event.keyCode);
    }
    void routeScrollToPreview(const LauncherScrollEvent&) override { ++previewScrolls; }

    double gridWidth() const override { return width; }
    void showSwipeRenderViews(int page) override {
        overlayContainerVisible = true;
        currentRenderPage = page;
    }
    void setSwipeTargetRenderPage(std::optional<int> page) override { targetRenderPage = page; }
    void layoutSwipeRenderViews(double current, std::optional<double> target) override {
        currentOffset = current;
        targetOffset = target;
    }
    void returnSwipeToRest() override {
        overlayContainerVisible = false;
        currentRenderPage.reset();
        targetRenderPage.reset();
    }
    bool isSwipeOverlayVisible() const override { return overlayContainerVisible; }
    void reloadLiveGrid() override { ++liveGridReloads; }
    void markPageDots(int page) override { dotsPage = page; }
    void runSwipeSettle(const LauncherSwipeMath::Settle& settle,
                        std::function<void()> completion) override {
        settles.emplace_back(settle, std::move(completion));
    }
    // Ends the settle animation started `index`-th.
    void finishSettle(std::size_t index) { settles.at(index).second(); }

    bool windowExists = true;
    bool windowVisible = true;
    bool keyWindow = true;
    bool fieldAcceptsFocus = true;
    Responder responder = Responder::none;
    std::string fieldText;
    platform::InputSources* inputContext = nullptr;
    int beeps = 0;
    int dismissals = 0;
    std::vector<std::string> calls;
    LauncherSearchChrome chrome;
    std::optional<LauncherContentTab> segment;
    LauncherLockToggleAppearance lock;
    std::optional<LauncherEmptyState> emptyState;

    bool sidebarTakesKeys = false;
    int sidebarFocusUpdates = 0;
    int sidebarReloads = 0;
    std::vector<std::optional<LauncherRecentItem>> sidebarRows;
    std::optional<int> sidebarSelection;
    std::vector<int> visibleSidebarRows;
    int sidebarScrolls = 0;
    int gridReselections = 0;
    int passedScrolls = 0;

    bool previewFails = false;
    bool previewHasDocument = true;
    int previewViewsMade = 0;
    int previewViewsClosed = 0;
    std::string previewedURL;
    bool overlayVisible = false;
    std::string overlayTitle;
    bool keyMonitorInstalled = false;
    std::map<std::string, LauncherPreviewContentType> contentTypes;
    std::vector<platform::VirtualKeyCode> scrolledKeys;
    std::vector<platform::VirtualKeyCode> forwardedKeys;
    int previewScrolls = 0;

    double width = 370;
    bool overlayContainerVisible = false;
    std::optional<int> currentRenderPage;
    std::optional<int> targetRenderPage;
    double currentOffset = 0;
    std::optional<double> targetOffset;
    int liveGridReloads = 0;
    std::optional<int> dotsPage;
    std::vector<std::pair<LauncherSwipeMath::Settle, std::function<void()>>> settles;
};

class RecordingContentServices final : public LauncherPanelContentServices {
public:
    bool searchFiles(const std::string&, FileDelivery, FileDelivery) override { return false; }
    void cancelFileSearch() override {}
    void refreshApplicationIndex(LauncherApplicationIndex::Completion) override { ++indexRequests; }
    void cancelApplicationIndexCompletions() override { ++indexCancels; }
    bool isDemoMode() const override { return false; }
    void beep() override { ++beeps; }
    int indexRequests = 0;
    int indexCancels = 0;
    int beeps = 0;
};

class CountingFocusTracker final : public KeyboardLayerServices::FocusTracker {
public:
    void armAutomaticEntry() override { ++arms; }
    int arms = 0;
};

// A keyboard-input service in its slot for a scope.
template <class Service>
class InstalledService final {
public:
    explicit InstalledService(std::shared_ptr<Service> value)
        : previous_(Service::serviceSlot().replace(std::move(value))) {}
    ~InstalledService() { Service::serviceSlot().replace(std::move(previous_)); }
    InstalledService(const InstalledService&) = delete;
    InstalledService& operator=(const InstalledService&) = delete;

private:
    std::shared_ptr<Service> previous_;
};

// A content model and its interaction over a recording host, with the keyboard's monitor and
// a simulated desktop of their own.
struct ContentWorld {
    ContentWorld();

    TestEnvironment env;
    // A home with the three default folders, none of them authorised yet: this user cannot
    // open them (a readable one needs no consent).
    TemporaryFolder home;
    std::shared_ptr<platform::SimulatedFileSystemAccess> fileSystem =
        std::make_shared<platform::SimulatedFileSystemAccess>();
    platform::ScopedServiceOverride<platform::FileSystemAccess> installedFileSystem{fileSystem};
    std::shared_ptr<platform::SimulatedDesktop> sim = platform::SimulatedDesktop::make();
    platform::ScopedDesktop desktop{sim};
    std::shared_ptr<CountingFocusTracker> tracker = std::make_shared<CountingFocusTracker>();
    InstalledService<KeyboardLayerServices> keyboardServices;
    std::shared_ptr<GlobalKeyEventMonitor> monitor = GlobalKeyEventMonitor::make();
    InstalledService<GlobalKeyEventMonitor> installedMonitor{monitor};
    std::shared_ptr<RecordingContentServices> services =
        std::make_shared<RecordingContentServices>();
    LauncherPanelContentModel model{services};
    RecordingContentHost host;
    LauncherContentInteraction interaction{model, host};

    // Presents the panel with `count` applications (and files in the files tab).
    void present(int applications, int files = 0);
};

LauncherKeyEvent key(platform::VirtualKeyCode code, platform::ModifierFlags flags = 0,
                     std::string characters = {});
LauncherRecentItem recentFile(int number);

} // namespace tarvello::testing
