#pragma once

#include "launcher/panel/LauncherPanelContentModel.h"
#include "platform/core/WorkItem.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tarvello {

// What a menu-command row's tip would say: the row's command or node, its title, its shortcut.
struct LauncherSidebarHoverToolTipCandidate {
    std::string rowID;
    std::string title;
    std::string shortcutText; // empty when there is none

    bool operator==(const LauncherSidebarHoverToolTipCandidate&) const = default;
};

// The table and the floating panel behind the sidebar's tips.
class LauncherSidebarHoverToolTipHost {
public:
    virtual ~LauncherSidebarHoverToolTipHost() = default;
    virtual int hoveredSidebarRowIndex() const = 0;
    // Whether the shown row cuts `title` off; none when the row is not on screen or its cell
    // shows another text.
    virtual std::optional<bool> isSidebarRowTitleTruncated(int row,
                                                           const std::string& title) const = 0;
    virtual void showSidebarToolTip(const std::string& text, int row) = 0;
    virtual void hideSidebarToolTip() = 0;
};

// The sidebar's hover tips: a menu-command row under a resting pointer shows its full title
// when the row cuts it off and its shortcut, 0.4 s after the pointer came to rest on it. One tip
// at a time; every cancel and schedule moves the request id, so a late timer never shows a
// stale tip. Owned by a shared pointer (the timer holds it weakly). Main thread.
class LauncherSidebarHoverToolTips final
    : public std::enable_shared_from_this<LauncherSidebarHoverToolTips> {
public:
    static constexpr double presentationDelay = 0.4;

    LauncherSidebarHoverToolTips(const LauncherPanelContentModel& model,
                                 LauncherSidebarHoverToolTipHost& host)
        : model_(model), host_(host) {}

    // The table's hovered row changed, or was reported again after a reload (-1: none).
    void handleSidebarHoveredRowChange(int row);
    void cancelSidebarHoverToolTip();
    std::optional<LauncherSidebarHoverToolTipCandidate>
    sidebarHoverToolTipCandidateForRow(int row) const;

    const std::optional<LauncherSidebarHoverToolTipCandidate>& candidate() const {
        return candidate_;
    }
    const std::optional<LauncherSidebarHoverToolTipCandidate>& presentedCandidate() const {
        return presented_;
    }
    int row() const { return row_; }
    bool hasPendingWorkItem() const { return pending_ != nullptr; }

private:
    void schedule(const LauncherSidebarHoverToolTipCandidate& candidate, int row);
    void present(std::uint64_t requestID, const LauncherSidebarHoverToolTipCandidate& candidate);
    void refreshPresented(const LauncherSidebarHoverToolTipCandidate& candidate, int row);
    // The row still shows the candidate under the pointer.
    bool stillHovers(const LauncherSidebarHoverToolTipCandidate& candidate, int row) const;
    // The tip's text for the row as shown now; none cancels.
    std::optional<std::string> text(const LauncherSidebarHoverToolTipCandidate& candidate,
                                    int row) const;

    const LauncherPanelContentModel& model_;
    LauncherSidebarHoverToolTipHost& host_;
    std::optional<LauncherSidebarHoverToolTipCandidate> candidate_;
    int row_ = -1;
    platform::WorkItemPtr pending_;
    std::optional<LauncherSidebarHoverToolTipCandidate> presented_;
    std::uint64_t requestID_ = 0;
};

} // namespace tarvello
