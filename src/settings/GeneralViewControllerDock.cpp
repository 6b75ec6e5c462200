#include "foundation/DockPreferences.h"
#include "foundation/TarvelloPalette.h"
#include "keyboard/DockMutationGuard.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/core/UserDefaults.h"
#include "platform/desktop/Desktop.h"
#include "platform/desktop/DockService.h"
#include "settings/DesktopDockPresence.h"
#include "settings/GeneralSettingsNeighbours.h"
#include "settings/GeneralViewController.h"
#include "settings/SegmentedControl.h"
#include "settings/SettingsContentView.h"
#include "settings/SettingsControls.h"
#include "settings/SettingsPageMetrics.h"
#include "settings/SettingsSectionBackgroundView.h"
#include "settings/SettingsSlider.h"

#include <QCheckBox>
#include <QPushButton>
#include <QToolButton>

#include <cmath>
#include <cstdio>

namespace tarvello {

using platform::FontWeight;
using platform::systemFont;

namespace {

constexpr double defaultRevealDelay = 0.2;
constexpr std::string_view dockLauncherSetupHint =
    "Drag Tarvello to the Dock, then click its icon to open Launcher.";

constexpr double defaultAnimationModifier = 1.0;

// Orientation numbers of the Dock's own calls.
constexpr std::int32_t orientationForSegment[] = {3, 2, 4};

// The number the Dock keeps under `key`; anything else (a text, a flag, nothing) is absent.
std::optional<double> dockPreferenceNumber(const std::string& key) {
    auto domain = platform::Desktop::current().systemPreferenceDomain(initDockPreferencesDomain());
    auto value = domain ? domain->object(key) : std::nullopt;
    if (!value) {
        return std::nullopt;
    }
    if (const auto* real = value->get<double>(); real && std::isfinite(*real)) {
        return *real;
    }
    if (const auto* whole = value->get<std::int64_t>()) {
        return static_cast<double>(*whole);
    }
    return std::nullopt;
}

void writeDockPreference(const std::string& key, std::optional<double> value) {
    std::optional<platform::PropertyValue> stored;
    if (value) {
        stored = platform::PropertyValue(*value);
    }
    platform::Desktop::current().setSystemPreferenceValue(initDockPreferencesDomain(), key, stored);
}

QString formatted(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return QString::fromUtf8(text);
}

SettingsLabel* secondaryLabel(std::string_view text, const platform::FontSpec& font,
                              QWidget* parent) {
    auto* label = new SettingsLabel(text, font, parent);
    label->setTextColor(TarvelloPalette::secondaryLabelColor());
    return label;
}

} // namespace

void GeneralViewController::buildDockViews() {
    auto* root = rootView_.get();
    dockSectionLabel_ =
        new SettingsLabel("System Dock", systemFont(13, FontWeight::semibold), root);
    dockLauncherSetupHintLabel_ = secondaryLabel(dockLauncherSetupHint, systemFont(11), root);
    auto smallLabel = [root](std::string_view text) {
        return new SettingsLabel(text, systemFont(12, FontWeight::medium), root);
    };
    dockPositionLabel_ = smallLabel("Position");
    dockPositionControl_ =
        new SegmentedControl({{"Left", 76}, {"Bottom", 76}, {"Right", 76}}, root);
    dockAutoHideButton_ = makeSettingsCheckbox("Automatically hide and show the Dock", root);
    dockAdvancedDisclosureButton_ = new QToolButton(root);
    dockAdvancedDisclosureButton_->setCheckable(true);
    dockAdvancedDisclosureButton_->setAutoRaise(true);
    dockAdvancedDisclosureButton_->setArrowType(Qt::RightArrow);
    dockAdvancedDisclosureButton_->setFixedSize(16, 16);
    dockAdvancedLabel_ = smallLabel("Advanced");
    dockRevealDelayLabel_ = smallLabel("Reveal Delay");
    dockRevealDelaySlider_ = new SettingsSlider(root);
    dockRevealDelayValueLabel_ = secondaryLabel("", platform::monospacedDigitSystemFont(11), root);
    dockAnimationLabel_ = smallLabel("Hide Animation");
    dockAnimationSlider_ = new SettingsSlider(root);
    dockAnimationValueLabel_ = secondaryLabel("", platform::monospacedDigitSystemFont(11), root);
    dockResetTimingButton_ = makeSettingsButton("Reset", root, ControlSize::small);
    dockTimingNoteLabel_ =
        secondaryLabel("Changes briefly restart the Dock.", systemFont(11), root);

    dockPositionControl_->onAction = [this] { changeDockPosition(); };
    QObject::connect(dockAutoHideButton_, &QCheckBox::clicked, root,
                     [this] { toggleDockAutoHide(); });
    QObject::connect(dockAdvancedDisclosureButton_, &QToolButton::clicked, root,
                     [this] { toggleDockAdvanced(); });
    dockRevealDelaySlider_->onAction = [this] { changeDockRevealDelay(); };
    dockAnimationSlider_->onAction = [this] { changeDockAnimation(); };
    QObject::connect(dockResetTimingButton_, &QPushButton::clicked, root,
                     [this] { resetDockTiming(); });
}

std::vector<QWidget*> GeneralViewController::dockAdvancedViews() const {
    return {dockRevealDelayLabel_,  dockRevealDelaySlider_, dockRevealDelayValueLabel_,
            dockAnimationLabel_,    dockAnimationSlider_,   dockAnimationValueLabel_,
            dockResetTimingButton_, dockTimingNoteLabel_};
}

std::vector<QWidget*> GeneralViewController::dockCardViews() const {
    return {dockSectionLabel_,    dockLauncherSetupHintLabel_, dockPositionLabel_,
            dockPositionControl_, dockAutoHideButton_,         dockAdvancedDisclosureButton_,
            dockAdvancedLabel_,   dockSectionBackground_};
}

// The header above the card; the card ends 10 points below the disclosure, or below Reset
// while the timing is shown. Returns the card's bottom; without a Dock, the card above's.
int GeneralViewController::layoutDockCard(int top) {
    if (isDesktopDockAbsentByDesign()) {
        return top - 12;
    }
    const int width = rootView_->width();
    const int right = width - settingsPageMargin;
    auto place = [](QWidget& view, int x, int y) {
        auto size = preferredSize(view);
        view.setGeometry(x, y, size.width(), size.height());
    };
    auto centerOn = [](QWidget& view, int x, const QWidget& beside) {
        auto size = preferredSize(view);
        view.setGeometry(x, beside.y() + (beside.height() - size.height()) / 2, size.width(),
                         size.height());
    };
    place(*dockSectionLabel_, settingsPageMargin, top);
    dockLauncherSetupHintLabel_->setText(qText(dockLauncherSetupHint));
    int hintLeft = dockSectionLabel_->geometry().right() + 1 + 12;
    centerOn(*dockLauncherSetupHintLabel_, hintLeft, *dockSectionLabel_);
    auto hint = dockLauncherSetupHintLabel_->geometry();
    hint.setWidth(std::min(hint.width(), right - hintLeft));
    dockLauncherSetupHintLabel_->setGeometry(hint);
    auto elided = dockLauncherSetupHintLabel_->fontMetrics().elidedText(
        qText(dockLauncherSetupHint), Qt::ElideRight, hint.width());
    dockLauncherSetupHintLabel_->setText(elided);

    auto positionLabel = preferredSize(*dockPositionLabel_);
    int controlTop = dockSectionLabel_->geometry().bottom() + 1 + 18;
    place(*dockPositionControl_, settingsPageMargin + positionLabel.width() + 12, controlTop);
    centerOn(*dockPositionLabel_, settingsPageMargin, *dockPositionControl_);
    place(*dockAutoHideButton_, settingsPageMargin,
          dockPositionControl_->geometry().bottom() + 1 + 12);
    auto autoHide = dockAutoHideButton_->geometry();
    autoHide.setWidth(std::min(autoHide.width(), right - settingsPageMargin));
    dockAutoHideButton_->setGeometry(autoHide);
    place(*dockAdvancedDisclosureButton_, settingsPageMargin, autoHide.bottom() + 1 + 12);
    centerOn(*dockAdvancedLabel_, dockAdvancedDisclosureButton_->geometry().right() + 1 + 4,
             *dockAdvancedDisclosureButton_);

    const int indented = settingsPageMargin + 18;
    const int sliderLeft = 160;
    const int sliderWidth = 190;
    auto sliderHeight = preferredSize(*dockRevealDelaySlider_).height();
    dockRevealDelaySlider_->setGeometry(sliderLeft,
                                        dockAdvancedDisclosureButton_->geometry().bottom() + 1 + 10,
                                        sliderWidth, sliderHeight);
    centerOn(*dockRevealDelayLabel_, indented, *dockRevealDelaySlider_);
    centerOn(*dockRevealDelayValueLabel_, sliderLeft + sliderWidth + 10, *dockRevealDelaySlider_);
    dockAnimationSlider_->setGeometry(sliderLeft,
                                      dockRevealDelaySlider_->geometry().bottom() + 1 + 10,
                                      sliderWidth, sliderHeight);
    centerOn(*dockAnimationLabel_, indented, *dockAnimationSlider_);
    centerOn(*dockAnimationValueLabel_, sliderLeft + sliderWidth + 10, *dockAnimationSlider_);
    place(*dockResetTimingButton_, indented, dockAnimationSlider_->geometry().bottom() + 1 + 12);
    int noteLeft = dockResetTimingButton_->geometry().right() + 1 + 10;
    centerOn(*dockTimingNoteLabel_, noteLeft, *dockResetTimingButton_);
    auto note = dockTimingNoteLabel_->geometry();
    note.setWidth(std::min(note.width(), right - noteLeft));
    dockTimingNoteLabel_->setGeometry(note);

    const QWidget& last = isDockAdvancedExpanded_
                              ? static_cast<const QWidget&>(*dockResetTimingButton_)
                              : static_cast<const QWidget&>(*dockAdvancedDisclosureButton_);
    int cardTop = dockPositionControl_->y() - 10;
    int cardBottom = last.geometry().bottom() + 1 + 10;
    dockSectionBackground_->setGeometry(settingsCardInset, cardTop, width - 2 * settingsCardInset,
                                        cardBottom - cardTop);
    return cardBottom;
}

void GeneralViewController::refreshDockSection() {
    if (isDesktopDockAbsentByDesign()) {
        for (auto* view : dockCardViews()) {
            view->hide();
        }
        for (auto* view : dockAdvancedViews()) {
            view->hide();
        }
        layoutSubviews();
        return;
    }
    for (auto* view : dockCardViews()) {
        if (view != dockLauncherSetupHintLabel_) {
            view->show();
        }
    }
    auto edge = currentDockEdge();
    dockPositionControl_->setSelectedSegment(!edge                       ? -1
                                             : *edge == DockEdge::left   ? 0
                                             : *edge == DockEdge::bottom ? 1
                                                                         : 2);
    bool autoHide = platform::Desktop::current().dock().isAutoHideEnabled();
    dockAutoHideButton_->setChecked(autoHide);

    auto delay = dockPreferenceNumber(initDockAutohideDelayKey()).value_or(defaultRevealDelay);
    dockRevealDelaySlider_->setRange(0, std::max(delay, 1.0));
    dockRevealDelaySlider_->setDoubleValue(delay);
    auto animation =
        dockPreferenceNumber(initDockAutohideTimeModifierKey()).value_or(defaultAnimationModifier);
    dockAnimationSlider_->setRange(0, std::max(animation, 1.0));
    dockAnimationSlider_->setDoubleValue(animation);
    updateDockTimingValueLabels();

    for (QWidget* view : {static_cast<QWidget*>(dockRevealDelaySlider_),
                          static_cast<QWidget*>(dockAnimationSlider_),
                          static_cast<QWidget*>(dockResetTimingButton_),
                          static_cast<QWidget*>(dockRevealDelayLabel_),
                          static_cast<QWidget*>(dockAnimationLabel_)}) {
        view->setEnabled(autoHide);
    }
    // A disabled label reads dimmed, as the disabled controls beside it do.
    for (auto* label : {dockRevealDelayLabel_, dockAnimationLabel_}) {
        label->setTextColor(autoHide ? TarvelloPalette::labelColor()
                                     : TarvelloPalette::tertiaryLabelColor());
    }

    dockAdvancedDisclosureButton_->setChecked(isDockAdvancedExpanded_);
    dockAdvancedDisclosureButton_->setArrowType(isDockAdvancedExpanded_ ? Qt::DownArrow
                                                                        : Qt::RightArrow);
    for (auto* view : dockAdvancedViews()) {
        view->setVisible(isDockAdvancedExpanded_);
    }
    layoutSubviews();
}

void GeneralViewController::performGuardedDockMutation(const std::function<void()>& mutation) {
    tarvello::performGuardedDockMutation(GeneralSettingsNeighbours::current().dockInterceptor(),
                                         mutation);
}

void GeneralViewController::changeDockPosition() {
    TARVELLO_CHECK_MAIN_THREAD();
    int segment = dockPositionControl_->selectedSegment();
    if (segment >= 0 && segment < 3) {
        performGuardedDockMutation([segment] {
            auto& dock = platform::Desktop::current().dock();
            auto current = dock.orientationAndPinning();
            dock.setOrientationAndPinning({orientationForSegment[segment], current.pinning});
        });
    }
    refreshDockSection();
}

void GeneralViewController::toggleDockAutoHide() {
    TARVELLO_CHECK_MAIN_THREAD();
    bool enabled = dockAutoHideButton_->isChecked();
    performGuardedDockMutation(
        [enabled] { platform::Desktop::current().dock().setAutoHideEnabled(enabled); });
    refreshDockSection();
}

void GeneralViewController::toggleDockAdvanced() {
    TARVELLO_CHECK_MAIN_THREAD();
    isDockAdvancedExpanded_ = dockAdvancedDisclosureButton_->isChecked();
    dockAdvancedDisclosureButton_->setArrowType(isDockAdvancedExpanded_ ? Qt::DownArrow
                                                                        : Qt::RightArrow);
    // Growing, the window makes room first; shrinking, the card shrinks first.
    if (isDockAdvancedExpanded_ && settingsContentSizeDidChange) {
        settingsContentSizeDidChange();
    }
    for (auto* view : dockAdvancedViews()) {
        view->setVisible(isDockAdvancedExpanded_);
    }
    layoutSubviews();
    if (!isDockAdvancedExpanded_ && settingsContentSizeDidChange) {
        settingsContentSizeDidChange();
    }
}

void GeneralViewController::changeDockRevealDelay() {
    updateDockTimingValueLabels();
    scheduleDockTimingCommit();
}

void GeneralViewController::changeDockAnimation() {
    updateDockTimingValueLabels();
    scheduleDockTimingCommit();
}

void GeneralViewController::updateDockTimingValueLabels() {
    dockRevealDelayValueLabel_->setText(formatted("%.2f s", dockRevealDelaySlider_->doubleValue()));
    dockAnimationValueLabel_->setText(
        formatted("\xC3\x97%.2f", dockAnimationSlider_->doubleValue())); // U+00D7
    for (auto* label : {dockRevealDelayValueLabel_, dockAnimationValueLabel_}) {
        label->adjustSize();
    }
}

void GeneralViewController::scheduleDockTimingCommit() {
    if (pendingDockTimingCommit_) {
        pendingDockTimingCommit_->cancel();
    }
    std::weak_ptr<bool> alive = alive_;
    pendingDockTimingCommit_ = platform::WorkItem::make(
        [this, alive] {
            if (alive.lock()) {
                commitDockTiming();
            }
        },
        "General.dockTimingCommit");
    platform::DispatchQueue::main().asyncAfter(dockTimingCommitDelay, pendingDockTimingCommit_);
}

void GeneralViewController::commitDockTiming() {
    pendingDockTimingCommit_ = nullptr;
    performGuardedDockMutation([this] {
        writeDockPreference(initDockAutohideDelayKey(), dockRevealDelaySlider_->doubleValue());
        writeDockPreference(initDockAutohideTimeModifierKey(), dockAnimationSlider_->doubleValue());
        restartDock();
    });
}

void GeneralViewController::resetDockTiming() {
    TARVELLO_CHECK_MAIN_THREAD();
    if (pendingDockTimingCommit_) {
        pendingDockTimingCommit_->cancel();
        pendingDockTimingCommit_ = nullptr;
    }
    performGuardedDockMutation([] {
        writeDockPreference(initDockAutohideDelayKey(), std::nullopt);
        writeDockPreference(initDockAutohideTimeModifierKey(), std::nullopt);
        restartDock();
    });
    refreshDockSection();
}

} // namespace tarvello
