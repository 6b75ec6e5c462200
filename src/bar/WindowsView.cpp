#include "bar/WindowsView.h"

#include "bar/WindowsItemButton.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/ui/Animator.h"
#include "platform/ui/ReduceMotion.h"

#include <QGraphicsOpacityEffect>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace tarvello {

namespace WL = WindowListLayout;

namespace {

constexpr platform::TimingCurve spaceSwitchCurve{0.16, 1.0, 0.3, 1.0};

bool contains(const std::vector<std::uint32_t>& ids, std::uint32_t id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

} // namespace

WindowsView::WindowsView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
}

WindowsView::~WindowsView() {
    for (auto* button : itemButtons()) {
        button->titleHoverHandler = nullptr;
    }
}

std::vector<WindowsItemButton*> WindowsView::itemButtons() const {
    std::vector<WindowsItemButton*> buttons;
    for (auto* child : children()) {
        auto* button = qobject_cast<WindowsItemButton*>(child);
        if (button && !button->isRemoved()) {
            buttons.push_back(button);
        }
    }
    return buttons;
}

WindowsItemButton* WindowsView::itemButton(std::uint32_t windowID) const {
    for (auto* button : itemButtons()) {
        if (button->windowID() == windowID) {
            return button;
        }
    }
    return nullptr;
}

// Applying.

void WindowsView::applyItems(std::vector<WindowsViewItem> items,
                             std::optional<WindowsViewSpaceSwitchTransition> transition) {
    TARVELLO_CHECK_MAIN_THREAD();
    items_ = std::move(items);
    if (!transition || *transition == WindowsViewSpaceSwitchTransition::none || isDragging()) {
        applyItemsWithoutAnimation();
        return;
    }
    rebuildItemButtons();
    animateSpaceSwitch(*transition);
}

void WindowsView::applyItemsWithoutAnimation() {
    if (isDragging()) {
        rebuildItemButtons();
    } else {
        reuseItemButtons();
    }
}

void WindowsView::animateSpaceSwitch(WindowsViewSpaceSwitchTransition transition) {
    auto& animator = platform::Animator::shared();
    if (!fade_) {
        fade_ = new QGraphicsOpacityEffect(this);
        setGraphicsEffect(fade_);
    }
    QPointer<WindowsView> weak(this);
    animator.add(*this, {"windowsViewSpaceSwitchFade", "opacity", 0, 1, spaceSwitchDuration,
                         spaceSwitchCurve,
                         [weak](double value) {
                             if (weak && weak->fade_) {
                                 weak->fade_->setOpacity(value);
                             }
                         },
                         [weak](bool finished) {
                             if (weak && finished) {
                                 weak->setGraphicsEffect(nullptr);
                                 weak->fade_ = nullptr;
                             }
                         }});
    if (platform::accessibilityDisplayShouldReduceMotion() ||
        transition == WindowsViewSpaceSwitchTransition::unknownDirection) {
        return;
    }
    double from = transition == WindowsViewSpaceSwitchTransition::towardEarlierSpace
                      ? -spaceSwitchSlide
                      : spaceSwitchSlide;
    animator.add(*this, {"windowsViewSpaceSwitchSlide", "transform.translation.x", from, 0,
                         spaceSwitchDuration, spaceSwitchCurve,
                         [weak](double value) {
                             if (weak) {
                                 weak->slideOffset_ = value;
                                 weak->layoutItemButtons();
                             }
                         },
                         nullptr});
}

WindowsItemButton* WindowsView::makeButton(const WindowsViewItem& item, bool divider) {
    auto* button = new WindowsItemButton(item, divider, this);
    ++buttonsCreated_;
    QPointer<WindowsView> weak(this);
    button->interactionHandler = [weak](WindowsItemButton& source, QMouseEvent& event) {
        if (weak) {
            weak->handleItemMouseEvent(source, event);
        }
    };
    button->contextMenuHandler = [weak](WindowsItemButton& source) {
        if (weak && weak->contextMenuHandler) {
            weak->contextMenuHandler(source.windowID(), source);
        }
    };
    button->titleHoverHandler = [weak](WindowsItemButton& source,
                                       std::optional<std::string> title) {
        if (weak && weak->titleHoverHandler) {
            weak->titleHoverHandler(source, std::move(title));
        }
    };
    button->show();
    return button;
}

void WindowsView::removeButton(WindowsItemButton* button) {
    setShortcutBadge(*button, std::nullopt);
    if (shortcutBadgeRemover) {
        shortcutBadgeRemover(*button);
    }
    button->resetHoverState();
    button->titleHoverHandler = nullptr;
    button->markRemoved();
    if (button == draggedButton_) {
        // The drag goes on with the button it started with; it leaves when the drag ends.
        return;
    }
    button->hide();
    button->deleteLater();
}

// Only the items that fit get a button: a bar of thousands of windows shows a few dozen, and a
// widget for each of the others cost the main thread at every change of the list.
void WindowsView::rebuildItemButtons() {
    for (auto* button : itemButtons()) {
        removeButton(button);
    }
    shortcutBadgesDidChange();
    auto visible = visibleItemWindowIDs();
    for (std::size_t index = 0; index < items_.size(); ++index) {
        if (visible.count(items_[index].windowID)) {
            makeButton(items_[index], showsRightDivider(index));
        }
    }
    if (draggedButton_) {
        draggedButton_->raise();
    }
    refreshItemButtonStates();
    layoutItemButtons();
}

void WindowsView::reuseItemButtons() {
    auto buttons = itemButtons();
    std::vector<std::uint32_t> windowIDs;
    for (auto* button : buttons) {
        windowIDs.push_back(button->windowID());
    }
    auto reuse = WL::matchReusableButtons(windowIDs, items_);
    auto visible = visibleItemWindowIDs();
    // Items are one per window: past the last button and the last visible item, the thousands
    // left need nothing.
    auto buttonsLeft = buttons.size() - reuse.unused.size();
    auto visibleLeft = visible.size();
    for (std::size_t index = 0; index < items_.size() && (buttonsLeft || visibleLeft); ++index) {
        bool isVisible = visibleLeft && visible.count(items_[index].windowID);
        visibleLeft -= isVisible ? 1 : 0;
        if (auto at = reuse.buttonForItem[index]) {
            --buttonsLeft;
            buttons[*at]->updateItem(items_[index], showsRightDivider(index));
        } else if (isVisible) {
            makeButton(items_[index], showsRightDivider(index));
        }
    }
    for (auto index : reuse.unused) {
        removeButton(buttons[index]);
    }
    if (!reuse.unused.empty()) {
        shortcutBadgesDidChange();
    }
    refreshItemButtonStates();
    layoutItemButtons();
}

bool WindowsView::showsRightDivider(std::size_t index) const {
    return WL::showsRightDivider(items_, index, isDragging());
}

void WindowsView::refreshItemButtonStates() {
    // Looked up by window once: a search of the buttons per item would grow with the square of
    // the window count.
    std::unordered_map<std::uint32_t, WindowsItemButton*> byWindow;
    for (auto* button : itemButtons()) {
        byWindow.emplace(button->windowID(), button);
    }
    // Items are one per window: once every button is reached, the thousands after it have none.
    for (std::size_t index = 0; index < items_.size() && !byWindow.empty(); ++index) {
        auto found = byWindow.find(items_[index].windowID);
        if (found == byWindow.end()) {
            continue;
        }
        auto* button = found->second;
        byWindow.erase(found);
        bool selected = selectedWindowID_ == items_[index].windowID;
        button->applyRightDivider(showsRightDivider(index));
        bool changed = selected != button->isSelected();
        button->setSelected(selected);
        button->applyChromeState();
        if (changed) {
            button->updateHoverTitlePresentation();
        }
    }
}

// Layout.

void WindowsView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutItemButtons();
}

void WindowsView::setButtonFrame(WindowsItemButton& button, const ViewRect& frame) {
    QRect rect(static_cast<int>(std::lround(frame.x)), static_cast<int>(std::lround(frame.y)),
               static_cast<int>(std::lround(frame.width)),
               static_cast<int>(std::lround(frame.height)));
    if (button.geometry() != rect) {
        button.setGeometry(rect);
        ++frameChanges_;
    }
}

std::unordered_set<std::uint32_t> WindowsView::visibleItemWindowIDs() const {
    auto visible = WL::visibleWindowIDs(items_, width());
    return {visible.begin(), visible.end()};
}

// Items that came into view (the bar grew, or others went) get their buttons here.
void WindowsView::makeMissingVisibleButtons(const std::vector<std::uint32_t>& visible,
                                            std::vector<WindowsItemButton*>& buttons) {
    std::unordered_set<std::uint32_t> held;
    for (auto* button : buttons) {
        held.insert(button->windowID());
    }
    std::unordered_set<std::uint32_t> wanted(visible.begin(), visible.end());
    // Items are one per window: once every wanted one is seen, the rest need no look.
    for (std::size_t index = 0; index < items_.size() && !wanted.empty(); ++index) {
        if (wanted.erase(items_[index].windowID) && !held.count(items_[index].windowID)) {
            buttons.push_back(makeButton(items_[index], showsRightDivider(index)));
        }
    }
}

void WindowsView::layoutItemButtons() {
    double contentWidth = 0;
    auto buttons = itemButtons();
    auto visible = WL::visibleWindowIDs(items_, width());
    makeMissingVisibleButtons(visible, buttons);
    if (buttons.empty()) {
        lastVisibleWindowIDs_.clear();
    } else {
        lastVisibleWindowIDs_ = visible;
        for (auto* button : buttons) {
            bool shown = contains(visible, button->windowID()) &&
                         !(isDragging() && button->windowID() == draggedWindowID_ &&
                           button != draggedButton_);
            if (!shown && !button->isHidden()) {
                button->resetHoverState();
            }
            button->setVisible(shown);
        }
        std::optional<WL::Drag> drag;
        if (draggedWindowID_) {
            drag = WL::Drag{*draggedWindowID_, dropIndex_};
        }
        auto frames = WL::layoutButtons(WL::layoutOrder(items_, visible, drag), width(), height());
        for (const auto& [windowID, frame] : frames.frames) {
            if (windowID == draggedWindowID_) {
                continue;
            }
            if (auto* button = itemButton(windowID)) {
                auto shifted = frame;
                shifted.x += slideOffset_;
                setButtonFrame(*button, shifted);
            }
        }
        if (draggedButton_ && !frames.frames.empty()) {
            auto size = frames.frames.front().second;
            setButtonFrame(*draggedButton_,
                           {double(draggedButton_->x()), size.y, size.width, size.height});
        }
        contentWidth = frames.contentWidth;
    }
    if (contentWidth != lastReportedContentWidth_) {
        lastReportedContentWidth_ = contentWidth;
        if (contentWidthDidChange) {
            contentWidthDidChange(contentWidth);
        }
    }
}

std::vector<WindowsItemButton*> WindowsView::orderedItemButtons() const {
    std::vector<WindowsItemButton*> ordered;
    for (auto id : lastVisibleWindowIDs_) {
        if (auto* button = itemButton(id)) {
            ordered.push_back(button);
        }
    }
    if (!ordered.empty()) {
        return ordered;
    }
    for (auto* button : itemButtons()) {
        if (!button->isHidden()) {
            ordered.push_back(button);
        }
    }
    std::stable_sort(ordered.begin(), ordered.end(), [](auto* a, auto* b) {
        return std::pair(a->x(), a->windowID()) < std::pair(b->x(), b->windowID());
    });
    return ordered;
}

void WindowsView::setShortcutBadge(WindowsItemButton& button, std::optional<std::string> label) {
    if (!label && !button.shortcutBadgeText()) {
        return;
    }
    button.setShortcutBadgeText(label);
    if (shortcutBadgePresenter) {
        shortcutBadgePresenter(button, std::move(label), button.badgeAnchor());
    }
}

void WindowsView::shortcutBadgesDidChange() {
    if (shortcutBadgePresentationDidChange) {
        shortcutBadgePresentationDidChange();
    }
}

void WindowsView::presentShortcutBadges(
    const std::vector<std::pair<std::uint32_t, std::string>>& labels) {
    auto shown = orderedItemButtons();
    for (auto* button : itemButtons()) {
        if (std::find(shown.begin(), shown.end(), button) == shown.end()) {
            setShortcutBadge(*button, std::nullopt);
        }
    }
    for (auto* button : shown) {
        auto found = std::find_if(labels.begin(), labels.end(), [&](const auto& label) {
            return label.first == button->windowID();
        });
        std::optional<std::string> label;
        if (found != labels.end()) {
            if (auto trimmed = QString::fromStdString(found->second).trimmed();
                !trimmed.isEmpty()) {
                label = trimmed.toStdString();
            }
        }
        // The presenter also hears a label that stays: its anchor may have moved.
        button->setShortcutBadgeText(label);
        if (shortcutBadgePresenter) {
            shortcutBadgePresenter(*button, std::move(label), button->badgeAnchor());
        }
    }
    shortcutBadgesDidChange();
}

void WindowsView::clearShortcutBadges() {
    for (auto* button : itemButtons()) {
        setShortcutBadge(*button, std::nullopt);
    }
    shortcutBadgesDidChange();
}

std::optional<std::uint32_t> WindowsView::focusedVisibleWindowID() const {
    for (const auto& item : items_) {
        if (item.isFocused && contains(lastVisibleWindowIDs_, item.windowID)) {
            return item.windowID;
        }
    }
    return std::nullopt;
}

bool WindowsView::moveItem(std::uint32_t windowID, int step) {
    if (isDragging()) {
        return false;
    }
    auto moved = WL::movedItem(items_, windowID, step);
    if (!moved) {
        return false;
    }
    items_ = std::move(*moved);
    if (reorderHandler) {
        std::vector<std::uint32_t> order;
        for (const auto& item : items_) {
            order.push_back(item.windowID);
        }
        reorderHandler(order);
    }
    refreshItemButtonStates();
    layoutItemButtons();
    return true;
}

// Click and drag, as a state machine over the press, the moves and the release.

void WindowsView::handleItemMouseEvent(WindowsItemButton& button, QMouseEvent& event) {
    auto point = button.mapTo(this, event.position());
    switch (event.type()) {
    case QEvent::MouseButtonPress:
        press_.reset();
        if (lastVisibleWindowIDs_.size() < items_.size()) {
            // Not every window fits: a press activates at once and never drags.
            if (actionHandler) {
                actionHandler(button.windowID());
            }
            return;
        }
        press_ = Press{&button, point, event.position()};
        return;
    case QEvent::MouseMove:
        if (isDragging()) {
            updateDrag(point.x());
        } else if (press_ && press_->button == &button &&
                   std::hypot(point.x() - press_->start.x(), point.y() - press_->start.y()) >=
                       WL::dragThreshold) {
            beginDrag(button, press_->grab);
            updateDrag(point.x());
        }
        return;
    case QEvent::MouseButtonRelease: {
        auto pressed = std::exchange(press_, std::nullopt);
        if (isDragging()) {
            endDrag();
        } else if (pressed && pressed->button == &button && actionHandler) {
            actionHandler(button.windowID());
        }
        return;
    }
    default:
        return;
    }
}

void WindowsView::beginDrag(WindowsItemButton& button, QPointF grab) {
    draggedWindowID_ = button.windowID();
    draggedButton_ = &button;
    dragOffset_ = grab;
    auto found = std::find_if(items_.begin(), items_.end(),
                              [&](const auto& item) { return item.windowID == button.windowID(); });
    dropIndex_ = found == items_.end() ? 0 : static_cast<std::size_t>(found - items_.begin());
    button.setAlpha(draggedButtonAlpha);
    button.raise();
    refreshItemButtonStates();
    layoutItemButtons();
}

void WindowsView::updateDrag(double x) {
    if (!draggedButton_) {
        return;
    }
    auto left = WL::draggedButtonX(x, dragOffset_.x(), width(), draggedButton_->width());
    draggedButton_->move(static_cast<int>(std::lround(left)), draggedButton_->y());
    std::vector<double> middles;
    for (auto* button : orderedItemButtons()) {
        if (button != draggedButton_ && button->windowID() != draggedWindowID_) {
            middles.push_back(button->geometry().x() + button->width() / 2.0);
        }
    }
    auto index = WL::dropIndex(middles, x);
    if (index != dropIndex_) {
        dropIndex_ = index;
        layoutItemButtons();
    }
}

void WindowsView::endDrag() {
    auto found = std::find_if(items_.begin(), items_.end(),
                              [&](const auto& item) { return item.windowID == draggedWindowID_; });
    if (found == items_.end()) {
        cancelDrag();
        return;
    }
    auto item = *found;
    items_.erase(found);
    auto at = std::min(dropIndex_, items_.size());
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), item);
    finishDraggedButton();
    if (reorderHandler) {
        std::vector<std::uint32_t> order;
        for (const auto& entry : items_) {
            order.push_back(entry.windowID);
        }
        reorderHandler(order);
    }
    refreshItemButtonStates();
    layoutItemButtons();
}

void WindowsView::cancelDrag() {
    finishDraggedButton();
    refreshItemButtonStates();
    layoutItemButtons();
}

void WindowsView::finishDraggedButton() {
    auto button = draggedButton_;
    draggedWindowID_.reset();
    draggedButton_ = nullptr;
    if (!button) {
        return;
    }
    button->setAlpha(1);
    if (button->isRemoved()) {
        // A list applied during the drag replaced it.
        button->hide();
        button->deleteLater();
    }
}

} // namespace tarvello
