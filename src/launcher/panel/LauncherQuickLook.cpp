#include "launcher/panel/LauncherContentInteraction.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/fs/Paths.h"
#include "platform/text/Folding.h"
#include "storage/learning/TarvelloSettingsUsageRecords.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace tarvello {

namespace {

namespace K = platform::KeyCode;
namespace M = platform::ModifierFlag;

constexpr std::array<std::string_view, 47> textLikeExtensions{
    "txt",   "md",  "markdown", "json", "jsonl", "yaml", "yml", "toml", "xml",  "html",
    "htm",   "css", "scss",     "less", "js",    "jsx",  "ts",  "tsx",  "mjs",  "cjs",
    "swift", "m",   "mm",       "h",    "hpp",   "c",    "cc",  "cpp",  "rs",   "go",
    "java",  "kt",  "kts",      "py",   "rb",    "php",  "sh",  "zsh",  "bash", "fish",
    "sql",   "ini", "cfg",      "conf", "log",   "csv",  "tsv",
};

// Two items name the same file when their paths agree with links resolved.
bool isSameFile(const LauncherRecentItem& a, const LauncherRecentItem& b) {
    return platform::canonicalPath(a.url) == platform::canonicalPath(b.url);
}

bool isNavigationKey(platform::VirtualKeyCode key) {
    switch (key) {
    case K::home:
    case K::pageUp:
    case K::end:
    case K::pageDown:
    case K::leftArrow:
    case K::rightArrow:
    case K::downArrow:
    case K::upArrow:
        return true;
    default:
        return false;
    }
}

bool isCloseKey(platform::VirtualKeyCode key) {
    return key == K::space || key == K::deleteKey || key == K::escape;
}

} // namespace

void LauncherContentInteraction::showQuickLookPreview(const LauncherRecentItem& item) {
    TARVELLO_CHECK_MAIN_THREAD();
    const bool isShownAlready = quickLookPreviewItem_ && isSameFile(*quickLookPreviewItem_, item) &&
                                isQuickLookOverlayVisible_ && hasPreviewView_;
    if (!isShownAlready) {
        TarvelloSettings::recordQuickLookAccess(item.url);
        quickLookPreviewItem_ = item;
        model_.isShowingQuickLookPreview = true;
        isQuickLookOverlayVisible_ = true;
        host_.setQuickLookOverlay(true, item.title);
        hasPreviewView_ = host_.makePreviewView(item);
        if (!hasPreviewView_) {
            quickLookPreviewItem_.reset();
            model_.isShowingQuickLookPreview = false;
            isQuickLookOverlayVisible_ = false;
            host_.setQuickLookOverlay(false, "");
            host_.beep();
            return;
        }
    } else {
        // The same file again, perhaps through a link: only the title and the focus refresh.
        host_.setQuickLookOverlay(true, item.title);
    }
    if (!isQuickLookKeyMonitorInstalled_) {
        isQuickLookKeyMonitorInstalled_ = true;
        host_.setQuickLookKeyMonitorInstalled(true);
    }
    host_.makePreviewViewFirstResponder();
    publishLauncherKeyboardContext();
}

bool LauncherContentInteraction::toggleQuickLookPreview() {
    if (isShowingQuickLookPreview()) {
        closeQuickLookPreview();
        return true;
    }
    std::optional<LauncherRecentItem> item;
    if (model_.keyboardFocusArea == LauncherKeyboardFocusArea::sidebar)
        item = selectedSidebarRecentItem();
    if (!item)
        item = model_.selectedRecentItem();
    if (!item)
        return false;
    showQuickLookPreview(*item);
    return true;
}

std::optional<LauncherRecentItem> LauncherContentInteraction::selectedSidebarRecentItem() const {
    const auto row = host_.selectedSidebarRow();
    const auto rows = host_.sidebarRecentItemRows();
    if (!row || *row < 0 || *row >= static_cast<int>(rows.size()))
        return std::nullopt;
    return rows[*row];
}

bool LauncherContentInteraction::handleQuickLookKeyDown(const LauncherKeyEvent& event) {
    if (!isShowingQuickLookPreview() || !isCloseKey(event.keyCode))
        return false;
    closeQuickLookPreview();
    return true;
}

bool LauncherContentInteraction::handleQuickLookKeyEvent(const LauncherKeyEvent& event,
                                                         bool isInContentWindow) {
    if (!isShowingQuickLookPreview() || !isInContentWindow)
        return false;
    const auto key = event.keyCode;
    // Command-arrows step the preview through the panel's own keys.
    if ((event.modifierFlags & M::command) && (key == K::leftArrow || key == K::rightArrow))
        return false;
    if (isNavigationKey(key)) {
        if (!quickLookPreviewPrefersTextScrolling() || !host_.scrollPreviewDocument(key))
            host_.forwardKeyToPreview(event);
        return true;
    }
    if (isCloseKey(key)) {
        closeQuickLookPreview();
        return true;
    }
    return false;
}

bool LauncherContentInteraction::quickLookPreviewPrefersTextScrolling() const {
    if (!quickLookPreviewItem_ || quickLookPreviewItem_->kind == LauncherRecentItem::Kind::folder)
        return false;
    switch (host_.previewContentType(quickLookPreviewItem_->url)) {
    case LauncherPreviewContentType::pdf:
        return false;
    case LauncherPreviewContentType::text:
    case LauncherPreviewContentType::sourceCode:
        return true;
    case LauncherPreviewContentType::unknown:
    case LauncherPreviewContentType::other:
        break;
    }
    const auto extension =
        platform::lowercased(platform::pathExtension(quickLookPreviewItem_->url));
    return std::find(textLikeExtensions.begin(), textLikeExtensions.end(), extension) !=
           textLikeExtensions.end();
}

void LauncherContentInteraction::tearDownQuickLook() {
    if (isQuickLookKeyMonitorInstalled_) {
        isQuickLookKeyMonitorInstalled_ = false;
        host_.setQuickLookKeyMonitorInstalled(false);
    }
    quickLookPreviewItem_.reset();
    model_.isShowingQuickLookPreview = false;
    isQuickLookOverlayVisible_ = false;
    host_.setQuickLookOverlay(false, "");
    if (hasPreviewView_) {
        hasPreviewView_ = false;
        host_.closePreviewView();
    }
}

void LauncherContentInteraction::closeQuickLookPreview() {
    if (!quickLookPreviewItem_)
        return;
    const auto item = *quickLookPreviewItem_;
    tearDownQuickLook();
    reselectQuickLookItemInGrid(item);
    host_.reloadSidebar();
    restoreFirstResponder();
}

void LauncherContentInteraction::reselectQuickLookItemInGrid(const LauncherRecentItem& item) {
    if (model_.activeTab != LauncherContentTab::files)
        return;
    const auto& entries = model_.visibleEntries();
    const auto found = std::find_if(entries.begin(), entries.end(), [&](const auto& entry) {
        const auto* recent = entry.recentItemValue();
        return recent && isSameFile(*recent, item);
    });
    if (found != entries.end()) {
        model_.keyboardFocusArea = LauncherKeyboardFocusArea::grid;
        model_.selectedEntryKey = found->selectionKey();
        model_.currentPage =
            static_cast<int>(found - entries.begin()) / LauncherPanelContentModel::pageSize;
    } else {
        model_.selectedEntryKey.reset();
        model_.currentPage = 0;
    }
    host_.refreshGridAfterReselection();
}

void LauncherContentInteraction::resetQuickLookPreview() {
    if (!quickLookPreviewItem_ && !isQuickLookOverlayVisible_ && !hasPreviewView_ &&
        !isQuickLookKeyMonitorInstalled_) {
        return;
    }
    tearDownQuickLook();
}

bool LauncherContentInteraction::stepQuickLookPreview(int step) {
    if (!isShowingQuickLookPreview())
        return false;
    if (step == 0)
        return true;
    if (model_.activeTab == LauncherContentTab::files)
        return stepQuickLookPreviewInFiles(step);
    if (model_.isShowingApplicationRecentFiles)
        return stepQuickLookPreviewInSidebar(step);
    return false;
}

bool LauncherContentInteraction::stepQuickLookPreviewInFiles(int step) {
    std::vector<LauncherRecentItem> files;
    for (const auto& entry : model_.visibleEntries()) {
        if (const auto* recent = entry.recentItemValue())
            files.push_back(*recent);
    }
    if (files.empty()) {
        host_.beep();
        return true;
    }
    const auto current = std::find_if(files.begin(), files.end(), [&](const auto& file) {
        return isSameFile(file, *quickLookPreviewItem_);
    });
    const long position = current == files.end() ? 0 : current - files.begin();
    const long next = position + step;
    if (next < 0 || next >= static_cast<long>(files.size())) {
        host_.beep();
        return true;
    }
    showQuickLookPreview(files[next]);
    return true;
}

bool LauncherContentInteraction::stepQuickLookPreviewInSidebar(int step) {
    const auto rows = host_.sidebarRecentItemRows();
    std::vector<int> listed;
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        if (rows[row])
            listed.push_back(row);
    }
    if (listed.empty()) {
        host_.beep();
        return true;
    }
    auto position = listed.end();
    if (const auto selected = host_.selectedSidebarRow())
        position = std::find(listed.begin(), listed.end(), *selected);
    if (position == listed.end()) {
        position = std::find_if(listed.begin(), listed.end(), [&](int row) {
            return isSameFile(*rows[row], *quickLookPreviewItem_);
        });
    }
    const long index = position == listed.end() ? 0 : position - listed.begin();
    const long next = index + step;
    if (next < 0 || next >= static_cast<long>(listed.size())) {
        host_.beep();
        return true;
    }
    const int row = listed[next];
    host_.selectSidebarRow(row);
    model_.keyboardFocusArea = LauncherKeyboardFocusArea::sidebar;
    host_.updateSidebarFocusAppearance();
    showQuickLookPreview(*rows[row]);
    return true;
}

void LauncherContentInteraction::refreshQuickLookPreviewItem() {
    if (!quickLookPreviewItem_)
        return;
    bool isListed = false;
    if (model_.activeTab == LauncherContentTab::files) {
        const auto& entries = model_.visibleEntries();
        isListed = std::any_of(entries.begin(), entries.end(), [&](const auto& entry) {
            const auto* recent = entry.recentItemValue();
            return recent && isSameFile(*recent, *quickLookPreviewItem_);
        });
    } else {
        const auto rows = host_.sidebarRecentItemRows();
        isListed = std::any_of(rows.begin(), rows.end(), [&](const auto& row) {
            return row && isSameFile(*row, *quickLookPreviewItem_);
        });
    }
    if (isListed)
        return;
    // The sidebar is reloading already, and the grid selection stays where the user left it.
    tearDownQuickLook();
    restoreFirstResponder();
}

bool LauncherContentInteraction::routeQuickLookScrollWheel(const LauncherScrollEvent& event) {
    if (!isShowingQuickLookPreview())
        return false;
    if (isQuickLookOverlayVisible_)
        host_.routeScrollToPreview(event);
    return true;
}

} // namespace tarvello
