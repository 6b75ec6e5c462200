#include "bar/BarPanel.h"

#include "bar/ApplicationIconImages.h"
#include "bar/BarShortcutBadges.h"
#include "bar/BarWindowAccessible.h"
#include "bar/PanelButtons.h"
#include "bar/SpaceItemButton.h"
#include "bar/SpaceItemHoverTitleController.h"
#include "bar/SpaceStackView.h"
#include "bar/TarvelloScrollModeIndicatorView.h"
#include "bar/TimeDisplayView.h"
#include "bar/WindowsItemButton.h"
#include "bar/WindowsView.h"
#include "bar/search/TarvelloElementSearchView.h"
#include "foundation/TarvelloPalette.h"
#include "performance/views/PerformanceDisplayView.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/desktop/Desktop.h"
#include "platform/ui/AppearancePalettes.h"
#include "platform/ui/QtApplicationAppearance.h"
#include "platform/ui/QtDisplays.h"
#include "platform/ui/X11DockWindow.h"
#include "stash/views/StashView.h"

#include <QAccessible>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <stdexcept>

namespace tarvello {

namespace {

// A divider is a bare line: its tool tip is the only text saying what it does, for a screen
// reader too.
void setDividerText(QWidget& divider, const QString& text) {
    divider.setToolTip(text);
    divider.setAccessibleName(text);
}

QRect toQRect(const ViewRect& rect) {
    return {static_cast<int>(std::lround(rect.x)), static_cast<int>(std::lround(rect.y)),
            static_cast<int>(std::lround(rect.width)), static_cast<int>(std::lround(rect.height))};
}

platform::ScreenRect barFrame(const platform::DisplayDescription& display) {
    return {display.frame.minX(), display.frame.minY(), display.frame.width, BarLayout::height};
}

// Runs `action` on the bar while it lives.
template <class Action>
auto weakly(const std::weak_ptr<BarPanel>& weak, Action action) {
    return [weak, action](auto&&... arguments) {
        if (auto bar = weak.lock()) {
            action(*bar, std::forward<decltype(arguments)>(arguments)...);
        }
    };
}

// A divider drawn over the bar's glass, like the window list's: an autofilled background of a
// translucent colour would replace the glass instead of darkening it.
class DividerLine final : public QWidget {
public:
    explicit DividerLine(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), platform::resolvedQColor(TarvelloPalette::dividerColor(),
                                                          platform::widgetAppearance(*this)));
    }
};

} // namespace

BarWindow::BarWindow(BarPanel& bar)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus),
      bar_(bar) {
    setObjectName("TarvelloBar");
    setWindowTitle("Tarvello");
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Docks stay on every desktop and above ordinary windows on X11.
    setAttribute(Qt::WA_X11NetWmWindowTypeDock);
    setFocusPolicy(Qt::NoFocus);
    installBarAccessibility();
}

void BarWindow::setAccessibleCover(QWidget& cover) {
    accessibleCover_ = &cover;
    cover.installEventFilter(this);
}

QWidget* BarWindow::shownAccessibleCover() const {
    return accessibleCover_ && !accessibleCover_->isHidden() ? accessibleCover_.data() : nullptr;
}

bool BarWindow::eventFilter(QObject* watched, QEvent* event) {
    // These come with the cover's own showing and hiding only, not with the window's.
    if (watched == accessibleCover_ &&
        (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)) {
        announceCoveredItems(event->type() == QEvent::ShowToParent);
    }
    return QWidget::eventFilter(watched, event);
}

// Tells a screen reader that keeps a copy of the tree that the items went, or came back.
void BarWindow::announceCoveredItems(bool covered) {
    for (auto* item : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (item != accessibleCover_ && !item->isHidden()) {
            QAccessibleEvent change(item,
                                    covered ? QAccessible::ObjectHide : QAccessible::ObjectShow);
            QAccessible::updateAccessibility(&change);
        }
    }
}

void BarWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    auto appearance = platform::widgetAppearance(*this);
    QRectF bounds(rect());
    painter.fillRect(bounds, platform::paletteFor(appearance).color(QPalette::Window));
    painter.fillRect(bounds,
                     platform::resolvedQColor(TarvelloPalette::barGlassTintColor(), appearance));
    painter.fillRect(QRectF(0, 0, bounds.width(), 1),
                     platform::resolvedQColor(TarvelloPalette::panelBorderColor(), appearance));
    painter.setRenderHint(QPainter::Antialiasing);
}

void BarWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        event->accept();
        bar_.presentContextMenu(event->position());
        return;
    }
    QWidget::mousePressEvent(event);
}

bool BarWindow::event(QEvent* event) {
    bool handled = QWidget::event(event);
    if (event->type() == QEvent::WindowDeactivate) {
        bar_.windowDidResignKey();
    }
    return handled;
}

void BarWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    platform::reserveBottomEdgeOnX11(*this);
    bar_.frameDidChange();
}

void BarWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    platform::reserveBottomEdgeOnX11(*this);
    bar_.layoutContent();
    bar_.frameDidChange();
}

BarPanel::BarPanel(Token, TarvelloDisplayMode mode, std::shared_ptr<const BarServices> services)
    : services_(services ? std::move(services) : std::make_shared<const BarServices>()),
      window_(std::make_unique<BarWindow>(*this)) {
    ApplicationIconImages::prepare();
    buildViewHierarchy();
    buildPermissionNotice();
    hoverTitle_ = std::make_unique<SpaceItemHoverTitleController>(2, platform::FontWeight::medium);
    shortcutBadges_ = std::make_unique<BarShortcutBadges>(*window_);
    for (QWidget* item : {static_cast<QWidget*>(performanceView_),
                          static_cast<QWidget*>(stashView_), static_cast<QWidget*>(timeView_)}) {
        shortcutBadges_->ensureEntry(*item, std::nullopt);
    }
    model_ = std::make_shared<BarModel>(mode, *windowsView_);
    // A new bar shows the notice only when the permission is missing.
    updatePermissionNotice();
    updateFeatureItemVisibility();
}

BarPanel::~BarPanel() {
    for (const auto& item : {frameRestoreWorkItem_, stashWidthWorkItem_}) {
        if (item) {
            item->cancel();
        }
    }
    // The window list's handlers hold the bar weakly; its buttons' hover titles end here.
    hoverTitle_->hide();
}

std::shared_ptr<BarPanel> BarPanel::make(const platform::DisplayDescription& display,
                                         TarvelloDisplayMode mode,
                                         std::shared_ptr<const BarServices> services) {
    auto bar = std::make_shared<BarPanel>(Token{}, mode, std::move(services));
    bar->installHandlers();
    bar->attachToScreen(display);
    return bar;
}

void BarPanel::buildViewHierarchy() {
    auto* root = window_.get();
    launcherButton_ = new LauncherToggleButton(root);
    launcherButton_->setObjectName("launcherButton");
    spaceStackView_ = new SpaceStackView(root);
    spaceStackView_->setObjectName("spaceStackView");
    spaceDividerButton_ = new SecondaryActionPanelButton(root);
    spaceDividerButton_->setObjectName("spaceDividerButton");
    setDividerText(*spaceDividerButton_, "Show windows from other Spaces");
    spaceDividerLine_ = new DividerLine(spaceDividerButton_);
    windowsView_ = new WindowsView(root);
    windowsView_->setObjectName("windowsView");
    indicatorSlot_ = new QWidget(root);
    scrollModeIndicatorView_ = new TarvelloScrollModeIndicatorView(indicatorSlot_);
    performanceView_ = new PerformanceDisplayView(root);
    performanceView_->setObjectName("performanceDisplayView");
    // Its readings are painted: a screen reader reads it by what its tool tip calls it.
    performanceView_->setAccessibleName(PerformanceDisplayPresentation::defaultToolTip);
    stashView_ = new StashView(root);
    stashView_->setObjectName("stashView");
    timeDividerButton_ = new PassivePanelButton(root);
    timeDividerButton_->setObjectName("timeDividerButton");
    setDividerText(*timeDividerButton_, "Show Desktop");
    timeDividerLine_ = new DividerLine(timeDividerButton_);
    timeView_ = new TimeDisplayView(root);
    timeView_->setObjectName("timeDisplayView");
    launcherButton_->raise();
    // Laid over every item, hidden until a keyboard layer shows them.
    scrollModeLegendView_ = new TarvelloScrollLegendView(root);
    scrollModeLegendView_->hide();
    elementSearchView_ = new TarvelloElementSearchView(root);
    elementSearchView_->hide();
    window_->setAccessibleCover(*elementSearchView_);
    widths_.clock = timeView_->clockDisplayMode() == TarvelloClockDisplayMode::analog
                        ? BarLayout::analogClockWidth
                        : BarLayout::digitalClockWidth;
}

void BarPanel::installHandlers() {
    std::weak_ptr<BarPanel> weak = weak_from_this();
    QObject::connect(launcherButton_, &QAbstractButton::clicked,
                     weakly(weak, [](BarPanel& bar, bool) { bar.toggleLauncherFromBar(); }));
    QObject::connect(spaceDividerButton_, &QAbstractButton::clicked,
                     weakly(weak, [](BarPanel& bar, bool) { bar.toggleOtherSpaces(); }));
    spaceDividerButton_->secondaryActionHandler =
        weakly(weak, [](BarPanel& bar) { bar.handleMissionControlPressed(); });
    QObject::connect(timeDividerButton_, &QAbstractButton::clicked,
                     weakly(weak, [](BarPanel& bar, bool) { bar.handleShowDesktopPressed(); }));
    QObject::connect(performanceView_, &QAbstractButton::clicked,
                     weakly(weak, [](BarPanel& bar, bool) { bar.togglePerformanceDetail(); }));
    performanceView_->preferredWidthDidChange =
        weakly(weak, [](BarPanel& bar, double width) { bar.performanceWidthDidChange(width); });
    performanceView_->openActivityMonitor = weakly(weak, [](BarPanel& bar) {
        if (bar.services_->openActivityMonitor) {
            bar.services_->openActivityMonitor();
        }
    });
    installStashPressFilter();
    stashView_->itemsDidChangeHandler =
        weakly(weak, [](BarPanel& bar) { bar.scheduleStashWidthUpdate(); });
    stashView_->dismissStashDetailIfShown = weakly(weak, [](BarPanel& bar) {
        if (bar.services_->dismissStashDetailIfUnlocked) {
            bar.services_->dismissStashDetailIfUnlocked(bar);
        }
    });
    QObject::connect(
        openSettingsButton_, &QAbstractButton::clicked,
        weakly(weak, [](BarPanel& bar, bool) { bar.handleAccessPromptButtonPressed(); }));
    QObject::connect(dockSettingsButton_, &QAbstractButton::clicked,
                     weakly(weak, [](BarPanel& bar, bool) {
                         if (bar.services_->openDockPositionSettings) {
                             bar.services_->openDockPositionSettings();
                         } else {
                             openDockSettingsPane();
                         }
                     }));
    spaceStackView_->pressHandler = weakly(weak, [](BarPanel& bar, SpaceItemButton& button) {
        bar.pressSpaceItem(button.tag(), button);
    });
    spaceStackView_->hoverTitleHandler =
        weakly(weak, [](BarPanel& bar, SpaceItemButton& button, std::optional<std::string> title) {
            bar.showHoverTitle(button, title);
        });
    spaceStackView_->contextMenuHandler = weakly(weak, [](BarPanel& bar, SpaceItemButton& button) {
        if (button.tag() == 0) {
            return;
        }
        bar.showHoverTitle(button, std::nullopt);
        if (bar.services_->showContextMenu) {
            bar.services_->showContextMenu(bar, button.tag(), button);
        }
    });
    model_->events.rebuildSpaceStack = weakly(weak, [](BarPanel& bar) { bar.rebuildSpaceStack(); });
    model_->events.updateOtherSpacesToolTip =
        weakly(weak, [](BarPanel& bar) { bar.updateOtherSpacesToolTip(); });
    model_->events.pressSpaceButton = [weak](std::uint32_t windowID) {
        auto bar = weak.lock();
        auto* button = bar ? bar->spaceStackView_->button(windowID) : nullptr;
        if (!button) {
            return false;
        }
        bar->pressSpaceItem(windowID, *button);
        return true;
    };
    QObject::connect(timeView_, &QAbstractButton::clicked,
                     weakly(weak, [](BarPanel& bar, bool) { bar.toggleClockDetail(); }));
    windowsView_->actionHandler =
        weakly(weak, [](BarPanel& bar, std::uint32_t windowID) { bar.focusWindowItem(windowID); });
    windowsView_->contextMenuHandler =
        weakly(weak, [](BarPanel& bar, std::uint32_t windowID, QWidget& source) {
            if (bar.services_->showContextMenu) {
                bar.services_->showContextMenu(bar, windowID, source);
            }
        });
    model_->events.performWindowAction = weakly(weak, [](BarPanel& bar, std::uint32_t windowID) {
        if (bar.windowsView_->actionHandler) {
            bar.windowsView_->actionHandler(windowID);
        }
    });
    model_->events.showWindowContextMenu = weakly(weak, [](BarPanel& bar, std::uint32_t windowID) {
        auto* button = bar.windowsView_->itemButton(windowID);
        if (button && bar.windowsView_->contextMenuHandler) {
            bar.windowsView_->contextMenuHandler(windowID, *button);
        }
    });
    model_->events.isFeatureItemShown = [weak](BarFeatureItem item) {
        auto bar = weak.lock();
        auto* view = bar ? bar->featureItemView(item) : nullptr;
        return view && view->isEnabled() && !view->isHidden();
    };
    model_->events.pressFeatureItem =
        weakly(weak, [](BarPanel& bar, BarFeatureItem item) { bar.pressFeatureItem(item); });
    windowsView_->reorderHandler =
        weakly(weak, [](BarPanel& bar, const std::vector<std::uint32_t>& order) {
            bar.model_->applyUserWindowOrder(order);
        });
    windowsView_->titleHoverHandler =
        weakly(weak, [](BarPanel& bar, QWidget& source, std::optional<std::string> title) {
            bar.showHoverTitle(source, title);
        });
    model_->events.orderFront = weakly(weak, [](BarPanel& bar) { bar.orderFrontRegardless(); });
    // A keyboard activation of a window acts as its click.
    model_->events.performWindowAction =
        weakly(weak, [](BarPanel& bar, std::uint32_t windowID) { bar.focusWindowItem(windowID); });
    model_->events.scheduleStashWidthUpdate =
        weakly(weak, [](BarPanel& bar) { bar.scheduleStashWidthUpdate(); });
    scrollModeIndicatorView_->isCovered = [weak] {
        auto bar = weak.lock();
        return bar &&
               (!bar->scrollModeLegendView_->isHidden() || !bar->elementSearchView_->isHidden());
    };
    installBadgeHandlers();
}

void BarPanel::layoutContent() {
    layout_ = BarLayout::make(window_->width(), window_->height(), widths_);
    launcherButton_->setGeometry(toQRect(layout_.launcherButton));
    spaceStackView_->setGeometry(toQRect(layout_.spaceStack));
    spaceDividerButton_->setGeometry(toQRect(layout_.spaceDivider));
    windowsView_->setGeometry(toQRect(layout_.windows));
    indicatorSlot_->setGeometry(toQRect(layout_.indicatorSlot));
    stashView_->setGeometry(toQRect(layout_.stash));
    performanceView_->setGeometry(toQRect(layout_.performance));
    timeView_->setGeometry(toQRect(layout_.clock));
    timeDividerButton_->setGeometry(toQRect(layout_.timeDivider));
    auto slot = layout_.indicatorSlot;
    scrollModeIndicatorView_->setGeometry(
        toQRect({slot.width / 2 - TarvelloScrollModeIndicatorView::width / 2,
                 slot.height / 2 - TarvelloScrollModeIndicatorView::height / 2,
                 TarvelloScrollModeIndicatorView::width, TarvelloScrollModeIndicatorView::height}));
    scrollModeLegendView_->setGeometry(window_->rect());
    elementSearchView_->setGeometry(window_->rect());
    for (auto [line, strip] : {std::pair{spaceDividerLine_, layout_.spaceDivider},
                               std::pair{timeDividerLine_, layout_.timeDivider}}) {
        line->setGeometry(toQRect(BarLayout::dividerLine({0, 0, strip.width, strip.height})));
    }
    layoutPermissionNotice();
}

// Hides only a label that belongs to the source.
void BarPanel::showHoverTitle(QWidget& source, const std::optional<std::string>& title) {
    if (title) {
        hoverTitle_->show(title, source);
    } else if (hoverTitle_->activeSourceView() == &source) {
        hoverTitle_->hide();
    }
}

// Space stack.

void BarPanel::rebuildSpaceStack() {
    hoverTitle_->hide();
    std::optional<std::uint32_t> selected;
    if (model_->selectedItemID &&
        model_->selectedItemID->kind == TarvelloSelectableItemID::Kind::space) {
        selected = model_->selectedItemID->windowID;
    }
    spaceStackView_->rebuild(model_->spaceItems, model_->isOtherSpacesExpanded, selected);
    const auto& stack = spaceStackView_->layout();
    widths_.spaceStack = stack.width;
    widths_.spaceStackLeading = stack.leadingGap;
    spaceDividerButton_->show();
    layoutContent();
    layoutShortcutBadges();
}

QWidget* BarPanel::featureItemView(BarFeatureItem item) const {
    switch (item) {
    case BarFeatureItem::stash:
        return stashView_;
    case BarFeatureItem::performance:
        return performanceView_;
    case BarFeatureItem::clock:
        return timeView_;
    }
    return nullptr;
}

void BarPanel::updateOtherSpacesToolTip() {
    setDividerText(*spaceDividerButton_,
                   QString::fromStdString(otherSpacesToolTip(!model_->expandedSpaceItems.empty(),
                                                             model_->isOtherSpacesExpanded)));
}

QString BarPanel::spaceDividerToolTip() const {
    return spaceDividerButton_->toolTip();
}

void BarPanel::pressSpaceItem(std::uint32_t windowID, QWidget& button) {
    if (windowID == 0) {
        return;
    }
    model_->collapseOtherSpaces();
    showHoverTitle(button, std::nullopt);
    focusWindowItem(windowID);
}

// Frame.

void BarPanel::attachToScreen(const platform::DisplayDescription& display) {
    TARVELLO_CHECK_MAIN_THREAD();
    attachedDisplay_ = display;
    model_->displayID = display.displayID;
    stashView_->displayID = display.displayID;
    applyManagedFrame(barFrame(display));
    placeShortcutBadgePanel();
    if (services_->dismissDetailOfBar) {
        services_->dismissDetailOfBar(*this, std::nullopt);
    }
    scheduleStashWidthUpdate();
}

void BarPanel::applyManagedFrame(const platform::ScreenRect& frame) {
    isApplyingManagedFrame_ = true;
    registerIndicator(false);
    managedFrame_ = frame;
    platform::QtDisplays::place(*window_, platform::QtDisplays::toolkitRect(frame));
    layoutContent();
    registerIndicator(true);
    isApplyingManagedFrame_ = false;
}

void BarPanel::frameDidChange() {
    // Qt delivers a hidden window's own frame change when it shows: only a frame other than
    // the managed one is someone else's move.
    if (isApplyingManagedFrame_ || platform::QtDisplays::geometryOf(*window_) ==
                                       platform::QtDisplays::toolkitRect(managedFrame_)) {
        return;
    }
    scheduleFrameRestore();
}

void BarPanel::scheduleFrameRestore() {
    replaceNextTurnWork(frameRestoreWorkItem_, [](BarPanel& bar) { bar.restoreManagedFrame(); });
}

// A newer request replaces the pending one; the work holds the bar weakly.
void BarPanel::replaceNextTurnWork(platform::WorkItemPtr& pending, void (*work)(BarPanel&)) {
    if (pending) {
        pending->cancel();
    }
    std::weak_ptr<BarPanel> weak = weak_from_this();
    pending = platform::WorkItem::make([weak, work] {
        if (auto bar = weak.lock()) {
            work(*bar);
        }
    });
    platform::MainQueue::async(pending);
}

std::optional<platform::DisplayDescription> BarPanel::currentDisplay() const {
    if (model_->displayID) {
        try {
            for (const auto& display : platform::Desktop::current().windowServer().displays()) {
                if (display.displayID == model_->displayID) {
                    return display;
                }
            }
        } catch (const std::logic_error&) {
            // No desktop installed: keep to the display the bar was attached to.
        }
    }
    return attachedDisplay_;
}

void BarPanel::restoreManagedFrame() {
    frameRestoreWorkItem_.reset();
    auto display = currentDisplay();
    if (!display) {
        return;
    }
    auto target = barFrame(*display);
    if (target == managedFrame_ &&
        platform::QtDisplays::geometryOf(*window_) == platform::QtDisplays::toolkitRect(target)) {
        return;
    }
    ++frameRestores_;
    applyManagedFrame(target);
    placeShortcutBadgePanel();
}

void BarPanel::registerIndicator(bool registered) {
    if (registered) {
        scrollModeIndicatorView_->registerScreenRect();
    } else {
        scrollModeIndicatorView_->unregisterScreenRect();
    }
}

// Ordering.

void BarPanel::orderFrontRegardless() {
    TARVELLO_CHECK_MAIN_THREAD();
    if (isClosed_) {
        return;
    }
    platform::reserveBottomEdgeOnX11(*window_);
    window_->show();
    window_->raise();
    registerIndicator(true);
    // The badge panel comes and goes with its bar.
    layoutShortcutBadges();
}

void BarPanel::orderOut() {
    TARVELLO_CHECK_MAIN_THREAD();
    registerIndicator(false);
    window_->hide();
    registerIndicator(true);
    layoutShortcutBadges();
}

void BarPanel::close() {
    TARVELLO_CHECK_MAIN_THREAD();
    registerIndicator(false);
    hideShortcutBadgePanel();
    hoverTitle_->hide();
    // A panel shown from this bar must not outlive it.
    if (!isClosed_ && services_->dismissDetailOfBar) {
        services_->dismissDetailOfBar(*this, std::nullopt);
    }
    window_->hide();
    isClosed_ = true;
}

void BarPanel::setAccessibilityPermissionGranted(bool granted) {
    TARVELLO_CHECK_MAIN_THREAD();
    isAccessibilityPermissionGranted_ = granted;
    updatePermissionNotice();
    updateFeatureItemVisibility();
}

// Items.

void BarPanel::updateCurrentSpaceID(std::optional<std::uint64_t> spaceID) {
    TARVELLO_CHECK_MAIN_THREAD();
    model_->updateCurrentSpaceID(spaceID);
}

void BarPanel::updateSpaceItems(std::vector<SpaceItem> compact, std::vector<SpaceItem> expanded) {
    TARVELLO_CHECK_MAIN_THREAD();
    model_->updateSpaceItems(std::move(compact), std::move(expanded));
}

bool BarPanel::prepareWindowItems(const std::vector<WindowPtr>& windows, std::size_t limit) {
    TARVELLO_CHECK_MAIN_THREAD();
    return model_->prepareWindowItems(windows, limit);
}

void BarPanel::refreshWindowItems(const std::vector<WindowPtr>& windows,
                                  WindowsViewSpaceSwitchTransition transition) {
    TARVELLO_CHECK_MAIN_THREAD();
    model_->refreshWindowItems(windows, transition);
}

void BarPanel::applyItems(std::optional<std::uint64_t> spaceID, std::vector<SpaceItem> compact,
                          std::vector<SpaceItem> expanded, std::vector<WindowsViewItem> items) {
    TARVELLO_CHECK_MAIN_THREAD();
    model_->applyItems(spaceID, std::move(compact), std::move(expanded), std::move(items));
}

} // namespace tarvello
