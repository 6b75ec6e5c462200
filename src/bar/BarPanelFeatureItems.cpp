#include "bar/BarPanel.h"

#include "bar/PanelButtons.h"
#include "bar/SpaceStackView.h"
#include "bar/TimeDisplayView.h"
#include "bar/WindowsView.h"
#include "bar/model/BarFeatureItems.h"
#include "foundation/TarvelloPalette.h"
#include "foundation/TarvelloSettingsFeatures.h"
#include "foundation/TarvelloSettingsPerformanceBar.h"
#include "performance/views/PerformanceDisplayView.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/desktop/DockService.h"
#include "platform/ui/AppearancePalettes.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/QtApplicationAppearance.h"
#include "platform/ui/SymbolImage.h"
#include "runtime/LaunchSwitches.h"
#include "stash/views/StashView.h"

#include <QFontMetricsF>
#include <QMouseEvent>

#include <cmath>
#include <stdexcept>

namespace tarvello {

namespace {

// Accessibility here is the desktop's accessibility service, which the button's request turns on.
constexpr const char* noticeMessage =
    "Accessibility is off. Turn it on to let Tarvello reach other applications.";
constexpr double noticeIconSide = 18;
constexpr double noticeSpacing = 8;

bool isDockAbsentByDesign() {
    try {
        return platform::DockService::current().isAbsentByDesign();
    } catch (const std::logic_error&) {
        return false;
    }
}

QRect toQRect(const ViewRect& rect) {
    return {static_cast<int>(std::lround(rect.x)), static_cast<int>(std::lround(rect.y)),
            static_cast<int>(std::lround(rect.width)), static_cast<int>(std::lround(rect.height))};
}

// Presses on the Stash button's icon square toggle the Stash detail before the button sees them.
class StashPressFilter final : public QObject {
public:
    StashPressFilter(std::weak_ptr<BarPanel> bar, QObject* parent)
        : QObject(parent), bar_(std::move(bar)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonPress) {
            return QObject::eventFilter(watched, event);
        }
        auto bar = bar_.lock();
        auto* press = static_cast<QMouseEvent*>(event);
        if (bar && press->button() == Qt::LeftButton && bar->isStashIconPress(press->position())) {
            bar->toggleStashDetail();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::weak_ptr<BarPanel> bar_;
};

} // namespace

// The notice: the "Dock Position" button at the leading edge and, centred, the icon, the
// message and the "Accessibility" button; laid over the bar's other items.
void BarPanel::buildPermissionNotice() {
    auto* root = window_.get();
    dockSettingsButton_ = new BezelPanelButton("Dock Position", root);
    dockSettingsButton_->setObjectName("dockSettingsButton");
    dockSettingsButton_->setToolTip(services_->openDockPositionSettings
                                        ? "Change Dock position in Tarvello's General settings"
                                        : "Change Dock position in System Settings");
    permissionStackView_ = new QWidget(root);
    permissionStackView_->setObjectName("permissionStackView");
    permissionIconView_ = new QLabel(permissionStackView_);
    permissionIconView_->setAccessibleName("Accessibility permission required");
    permissionMessageField_ = new QLabel(permissionStackView_);
    permissionMessageField_->setFont(platform::qFont(platform::systemFont(13)));
    openSettingsButton_ = new BezelPanelButton("Accessibility", permissionStackView_);
    openSettingsButton_->setObjectName("openSettingsButton");
    openSettingsButton_->setToolTip("Turn on accessibility");
    dockSettingsButton_->raise();
    permissionStackView_->raise();
}

void BarPanel::layoutPermissionNotice() {
    if (!permissionStackView_) {
        return;
    }
    auto appearance = platform::widgetAppearance(*window_);
    auto textColor = platform::resolvedQColor(TarvelloPalette::primaryTextColor(), appearance);
    if (auto symbol = platform::SymbolImage::named("exclamationmark.triangle.fill", 14,
                                                   platform::FontWeight::semibold)) {
        permissionIconView_->setPixmap(
            QPixmap::fromImage(symbol->image(textColor, window_->devicePixelRatioF())));
    }
    auto palette = permissionMessageField_->palette();
    palette.setColor(QPalette::WindowText, textColor);
    permissionMessageField_->setPalette(palette);

    QFontMetricsF metrics(permissionMessageField_->font());
    double messageWidth = std::ceil(metrics.horizontalAdvance(noticeMessage));
    double buttonWidth = openSettingsButton_->sizeHint().width();
    double fixedWidth = noticeIconSide + buttonWidth + 2 * noticeSpacing;
    auto notice = PermissionNoticeLayout::make(
        window_->width(), window_->height(), dockSettingsButton_->sizeHint().width(),
        fixedWidth + messageWidth, BezelPanelButton::height, layout_.performance.minX());
    dockSettingsButton_->setGeometry(toQRect(notice.dockButton));
    permissionStackView_->setGeometry(toQRect(notice.notice));

    // The message gives way first and ends with an ellipsis.
    double shownMessage = std::max(notice.notice.width - fixedWidth, 0.0);
    permissionMessageField_->setText(
        metrics.elidedText(noticeMessage, Qt::ElideRight, shownMessage));
    double middle = notice.notice.height / 2;
    permissionIconView_->setGeometry(
        toQRect({0, middle - noticeIconSide / 2, noticeIconSide, noticeIconSide}));
    permissionIconView_->setAlignment(Qt::AlignCenter);
    double messageX = noticeIconSide + noticeSpacing;
    double lineHeight = std::ceil(metrics.height());
    permissionMessageField_->setGeometry(
        toQRect({messageX, middle - lineHeight / 2, shownMessage, lineHeight}));
    openSettingsButton_->setGeometry(
        toQRect({messageX + shownMessage + noticeSpacing, middle - BezelPanelButton::height / 2,
                 buttonWidth, BezelPanelButton::height}));
}

void BarPanel::updatePermissionNotice() {
    TARVELLO_CHECK_MAIN_THREAD();
    bool granted = isAccessibilityPermissionGranted_;
    permissionStackView_->setHidden(granted);
    // Where the desktop never has a Dock, there is no position to change.
    dockSettingsButton_->setHidden(granted || isDockAbsentByDesign());
    QWidget* featureItems[] = {launcherButton_, spaceStackView_,  spaceDividerButton_, windowsView_,
                               stashView_,      performanceView_, timeDividerButton_,  timeView_};
    for (auto* item : featureItems) {
        item->show();
    }
    QWidget* needingPermission[] = {launcherButton_, spaceStackView_, spaceDividerButton_,
                                    windowsView_};
    for (auto* item : needingPermission) {
        item->setHidden(!granted);
    }
    layoutPermissionNotice();
}

void BarPanel::updateFeatureItemVisibility() {
    TARVELLO_CHECK_MAIN_THREAD();
    auto switches = BarFeatureSwitches::stored();
    using Content = BarServices::DetailContent;

    performanceView_->applyConfiguration(TarvelloSettings::performanceBarConfiguration());
    auto items = BarFeatureItems::make(switches, isAccessibilityPermissionGranted_,
                                       TarvelloSettings::clockDisplayMode(),
                                       performanceView_->preferredWidth());
    performanceView_->setHidden(!items.showsPerformance);
    widths_.performance = items.performanceWidth;
    performanceView_->setObservingPerformance(items.showsPerformance);
    if (!items.showsPerformance) {
        dismissDetail(Content::performance);
    }

    timeView_->setHidden(!items.showsClock);
    if (items.showsClock) {
        widths_.clock = items.clockWidth;
        auto mode = TarvelloSettings::clockDisplayMode();
        if (timeView_->clockDisplayMode() != mode) {
            timeView_->setClockDisplayMode(mode);
        }
    } else {
        widths_.clock = 0;
    }
    timeView_->setClockEnabled(items.showsClock);
    if (!items.showsClock) {
        dismissDetail(Content::clock);
    }

    stashView_->setHidden(!items.showsStash);
    stashView_->setStashEnabled(items.showsStash);
    if (!items.showsStash) {
        dismissDetail(Content::stash);
    }

    scheduleStashWidthUpdate();
    updateScrollModeIndicatorVisibility();
    layoutContent();
    layoutShortcutBadges();
}

void BarPanel::dismissDetail(BarServices::DetailContent content) {
    if (services_->dismissDetailOfBar) {
        services_->dismissDetailOfBar(*this, content);
    }
}

void BarPanel::performanceWidthDidChange(double width) {
    if (!BarFeatureSwitches::stored().performance) {
        return;
    }
    widths_.performance = width;
    layoutContent();
    layoutShortcutBadges();
}

void BarPanel::updateStashWidth() {
    bool shown = isAccessibilityPermissionGranted_ && BarFeatureSwitches::stored().stash;
    double width = shown ? BarFeatureItems::stashButtonWidth : 0;
    if (widths_.stash != width) {
        widths_.stash = width;
        layoutContent();
    }
}

void BarPanel::scheduleStashWidthUpdate() {
    replaceNextTurnWork(stashWidthWorkItem_, [](BarPanel& bar) { bar.updateStashWidth(); });
}

// Detail toggles: each reads its switch again, so an item just switched off does nothing.

void BarPanel::togglePerformanceDetail() {
    TARVELLO_CHECK_MAIN_THREAD();
    if (BarFeatureSwitches::stored().performance && services_->toggleDetail) {
        services_->toggleDetail(*this, BarServices::DetailContent::performance);
    }
}

void BarPanel::toggleClockDetail() {
    TARVELLO_CHECK_MAIN_THREAD();
    if (BarFeatureSwitches::stored().clock && services_->toggleDetail) {
        services_->toggleDetail(*this, BarServices::DetailContent::clock);
    }
}

void BarPanel::toggleStashDetail() {
    TARVELLO_CHECK_MAIN_THREAD();
    if (BarFeatureSwitches::stored().stash && stashView_->isStashEnabled() &&
        !stashView_->isHidden() && services_->toggleDetail) {
        services_->toggleDetail(*this, BarServices::DetailContent::stash);
    }
}

// Dock actions: nothing reaches the Dock in demo mode.

void BarPanel::sendDockNotification(const char* name) const {
    if (isDemoModeEnabled()) {
        return;
    }
    try {
        platform::DockService::current().sendNotification(name);
    } catch (const std::logic_error&) {
        // No desktop installed: there is no Dock to tell.
    }
}

void BarPanel::handleShowDesktopPressed() {
    TARVELLO_CHECK_MAIN_THREAD();
    sendDockNotification(platform::dockShowDesktopNotification);
}

void BarPanel::handleMissionControlPressed() {
    TARVELLO_CHECK_MAIN_THREAD();
    sendDockNotification(platform::dockMissionControlNotification);
}

void BarPanel::focusWindowItem(std::uint32_t windowID) {
    tarvello::focusWindowItem(windowID, services_->windowFocus);
}

// Hit tests.

bool BarPanel::isOnItem(const QWidget& item, platform::ScreenPoint point, bool iconSquare) const {
    const auto& frame = managedFrame_;
    if (point.x < frame.minX() || point.x >= frame.maxX() || point.y < frame.minY() ||
        point.y >= frame.maxY()) {
        return false;
    }
    QPointF inWindow(point.x - frame.minX(), frame.maxY() - point.y);
    auto local = item.mapFrom(window_.get(), inWindow);
    ViewRect area = iconSquare ? stashIconSquare(item.width(), item.height())
                               : ViewRect{0, 0, static_cast<double>(item.width()),
                                          static_cast<double>(item.height())};
    return local.x() >= area.minX() && local.x() < area.maxX() && local.y() >= area.minY() &&
           local.y() < area.maxY();
}

bool BarPanel::isPointOnClock(platform::ScreenPoint point) const {
    return BarFeatureSwitches::stored().clock && !timeView_->isHidden() && timeView_->isEnabled() &&
           isOnItem(*timeView_, point, false);
}

bool BarPanel::isPointOnPerformanceWidget(platform::ScreenPoint point) const {
    return BarFeatureSwitches::stored().performance && !performanceView_->isHidden() &&
           performanceView_->isEnabled() && isOnItem(*performanceView_, point, false);
}

bool BarPanel::isPointOnStashIcon(platform::ScreenPoint point) const {
    return BarFeatureSwitches::stored().stash && !stashView_->isHidden() &&
           stashView_->isStashEnabled() && isOnItem(*stashView_, point, true);
}

bool BarPanel::isStashIconPress(QPointF point) const {
    auto square = stashIconSquare(stashView_->width(), stashView_->height());
    return point.x() >= square.minX() && point.x() < square.maxX() && point.y() >= square.minY() &&
           point.y() < square.maxY();
}

void BarPanel::installStashPressFilter() {
    stashView_->installEventFilter(new StashPressFilter(weak_from_this(), stashView_));
}

} // namespace tarvello
