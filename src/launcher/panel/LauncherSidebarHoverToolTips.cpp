#include "launcher/panel/LauncherSidebarHoverToolTips.h"

#include "launcher/catalog/LauncherSidebarTooltipText.h"
#include "platform/core/DispatchQueue.h"
#include "platform/desktop/KeyNames.h"

namespace tarvello {

std::optional<LauncherSidebarHoverToolTipCandidate>
LauncherSidebarHoverToolTips::sidebarHoverToolTipCandidateForRow(int row) const {
    const auto& rows = model_.cachedSidebarRows;
    if (model_.isReloadingCommandTable || row < 0 || static_cast<std::size_t>(row) >= rows.size()) {
        return std::nullopt;
    }
    // Only menu commands have tips: the other rows draw their whole text.
    const auto& shown = rows[static_cast<std::size_t>(row)];
    if (const auto* menu = shown.as<LauncherSidebarRow::MenuNode>()) {
        const auto& node = menu->node;
        return LauncherSidebarHoverToolTipCandidate{
            node.id, node.title,
            node.command ? platform::keyText(node.command->shortcutText) : std::string()};
    }
    if (const auto* recommended = shown.as<LauncherSidebarRow::RecommendedCommand>()) {
        const auto& command = recommended->command;
        return LauncherSidebarHoverToolTipCandidate{command.id, command.title,
                                                    platform::keyText(command.shortcutText)};
    }
    return std::nullopt;
}

void LauncherSidebarHoverToolTips::cancelSidebarHoverToolTip() {
    ++requestID_;
    if (pending_) {
        pending_->cancel();
        pending_.reset();
    }
    candidate_.reset();
    presented_.reset();
    row_ = -1;
    host_.hideSidebarToolTip();
}

void LauncherSidebarHoverToolTips::handleSidebarHoveredRowChange(int row) {
    const auto candidate = model_.isLauncherPresentationActive
                               ? sidebarHoverToolTipCandidateForRow(row)
                               : std::nullopt;
    if (!candidate) {
        cancelSidebarHoverToolTip();
        return;
    }
    if (candidate_ != candidate) {
        cancelSidebarHoverToolTip();
        candidate_ = candidate;
        schedule(*candidate, row);
        return;
    }
    // The same command reported again, after a reload or from another row.
    row_ = row;
    if (presented_ == candidate) {
        refreshPresented(*candidate, row);
    } else if (!pending_) {
        schedule(*candidate, row);
    }
}

void LauncherSidebarHoverToolTips::schedule(const LauncherSidebarHoverToolTipCandidate& candidate,
                                            int row) {
    row_ = row;
    const auto requestID = ++requestID_;
    pending_ = platform::WorkItem::make(
        [weak = weak_from_this(), requestID, candidate] {
            if (auto self = weak.lock()) {
                self->present(requestID, candidate);
            }
        },
        "sidebar-hover-tool-tip");
    platform::MainQueue::asyncAfter(presentationDelay, pending_);
}

bool LauncherSidebarHoverToolTips::stillHovers(
    const LauncherSidebarHoverToolTipCandidate& candidate, int row) const {
    return model_.isLauncherPresentationActive && candidate_ == candidate && row == row_ &&
           host_.hoveredSidebarRowIndex() == row &&
           sidebarHoverToolTipCandidateForRow(row) == candidate;
}

std::optional<std::string>
LauncherSidebarHoverToolTips::text(const LauncherSidebarHoverToolTipCandidate& candidate,
                                   int row) const {
    const auto truncated = host_.isSidebarRowTitleTruncated(row, candidate.title);
    if (!truncated) {
        return std::nullopt;
    }
    return joinedDisplayLines(candidate.title, candidate.shortcutText, *truncated);
}

void LauncherSidebarHoverToolTips::present(std::uint64_t requestID,
                                           const LauncherSidebarHoverToolTipCandidate& candidate) {
    if (requestID != requestID_) {
        return;
    }
    pending_.reset();
    const auto shown = stillHovers(candidate, row_) ? text(candidate, row_) : std::nullopt;
    if (!shown) {
        cancelSidebarHoverToolTip();
        return;
    }
    presented_ = candidate;
    host_.showSidebarToolTip(*shown, row_);
}

void LauncherSidebarHoverToolTips::refreshPresented(
    const LauncherSidebarHoverToolTipCandidate& candidate, int row) {
    const auto shown = stillHovers(candidate, row) ? text(candidate, row) : std::nullopt;
    if (!shown) {
        cancelSidebarHoverToolTip();
        return;
    }
    host_.showSidebarToolTip(*shown, row);
}

} // namespace tarvello
