#include "bar/BarShortcutBadges.h"

#include "bar/TarvelloShortcutBadgePanel.h"
#include "bar/TarvelloShortcutBadgeView.h"
#include "platform/ui/QtDisplays.h"
#include "platform/ui/TranslucentWindowMask.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tarvello {

namespace {

constexpr double side = TarvelloShortcutBadgeView::side;

bool isUsable(const QRectF& rect) {
    return !rect.isEmpty() && std::isfinite(rect.width()) && std::isfinite(rect.height());
}

} // namespace

BarShortcutBadges::BarShortcutBadges(QWidget& bar)
    : bar_(bar), overlay_(new TarvelloShortcutBadgeOverlayView()) {}

BarShortcutBadges::~BarShortcutBadges() {
    if (!panel_) {
        delete overlay_.data();
    }
}

platform::ScreenRect BarShortcutBadges::panelFrame(const platform::ScreenRect& barFrame) {
    return {barFrame.minX(), barFrame.maxY() + panelGap, barFrame.width, panelHeight};
}

double BarShortcutBadges::badgeX(double middle, double width) {
    return std::min(std::max(width - side - edgeInset, edgeInset),
                    std::max(std::floor(middle - side / 2), edgeInset));
}

TarvelloShortcutBadgeView* BarShortcutBadges::badge(const QWidget& target) const {
    auto found = entries_.find(&target);
    return found == entries_.end() || !found->second.target ? nullptr : found->second.label.data();
}

BarShortcutBadges::Entry& BarShortcutBadges::entry(QWidget& target) {
    auto found = entries_.find(&target);
    // A widget gone since may have left its address to this one.
    if (found != entries_.end() && !found->second.target) {
        delete found->second.label.data();
        entries_.erase(found);
        found = entries_.end();
    }
    if (found == entries_.end()) {
        auto* label = new TarvelloShortcutBadgeView(overlay_);
        found = entries_.emplace(&target, Entry{label, &target, std::nullopt}).first;
    }
    return found->second;
}

void BarShortcutBadges::ensureEntry(QWidget& target, std::optional<QRectF> anchor) {
    entry(target).anchor = anchor;
}

void BarShortcutBadges::present(QWidget& target, const std::optional<std::string>& label,
                                std::optional<QRectF> anchor) {
    if (!label && !badge(target)) {
        return;
    }
    auto& made = entry(target);
    made.anchor = anchor;
    made.label->setBadgeText(label);
}

void BarShortcutBadges::clear(QWidget& target) {
    auto found = entries_.find(&target);
    if (found == entries_.end()) {
        return;
    }
    found->second.anchor.reset();
    if (auto& label = found->second.label) {
        label->setBadgeText(std::nullopt);
    }
}

void BarShortcutBadges::remove(QWidget& target) {
    auto found = entries_.find(&target);
    if (found == entries_.end()) {
        return;
    }
    delete found->second.label.data();
    entries_.erase(found);
}

void BarShortcutBadges::layout(const platform::ScreenRect& barFrame) {
    std::vector<Entry*> shown;
    for (auto it = entries_.begin(); it != entries_.end();) {
        auto& each = it->second;
        if (!each.target) {
            delete each.label.data();
            it = entries_.erase(it);
            continue;
        }
        if (each.label && each.label->textStorage()) {
            shown.push_back(&each);
        }
        ++it;
    }
    if (!bar_.isVisible() || shown.empty()) {
        for (auto& [target, each] : entries_) {
            if (each.label) {
                each.label->hide();
            }
        }
        if (panel_) {
            panel_->hide();
        }
        return;
    }
    if (!panel_) {
        makePanel(barFrame);
    }
    placePanel(barFrame);
    attachPanel();
    for (auto* each : shown) {
        placeBadge(*each);
    }
    platform::cutWindowToVisibleLeaves(*panel_);
    if (!panel_->isVisible()) {
        panel_->show();
    }
    panel_->raise();
}

void BarShortcutBadges::placeBadge(Entry& entry) {
    auto& target = *entry.target;
    QRectF area = entry.anchor && isUsable(*entry.anchor) ? *entry.anchor : QRectF(target.rect());
    double middle = target.mapTo(&bar_, area.center()).x();
    entry.label->setGeometry(static_cast<int>(badgeX(middle, bar_.width())),
                             static_cast<int>(badgeY), static_cast<int>(side),
                             static_cast<int>(side));
    // Shown again with its bar, which the window system hid it with.
    entry.label->show();
}

TarvelloShortcutBadgePanel& BarShortcutBadges::makePanel(const platform::ScreenRect& barFrame) {
    panel_ = std::make_unique<TarvelloShortcutBadgePanel>();
    platform::QtDisplays::place(*panel_, platform::QtDisplays::toolkitRect(panelFrame(barFrame)));
    overlay_->setParent(panel_.get());
    overlay_->show();
    return *panel_;
}

void BarShortcutBadges::placePanel(const platform::ScreenRect& barFrame) {
    if (!panel_) {
        return;
    }
    auto target = platform::QtDisplays::toolkitRect(panelFrame(barFrame));
    if (platform::QtDisplays::geometryOf(*panel_) != target) {
        platform::QtDisplays::place(*panel_, target);
    }
    overlay_->setGeometry(0, 0, target.width(), target.height());
}

void BarShortcutBadges::attachPanel() {
    if (!isPanelAttached()) {
        panel_->setParentWindow(&bar_);
    }
}

void BarShortcutBadges::hidePanel() {
    if (!panel_) {
        return;
    }
    if (isPanelAttached()) {
        panel_->setParentWindow(nullptr);
    }
    panel_->hide();
}

} // namespace tarvello
