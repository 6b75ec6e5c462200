#include "settings/BarViewController.h"

#include "foundation/TarvelloPalette.h"
#include "foundation/TarvelloSettingsFeatures.h"
#include "foundation/TarvelloSettingsKeys.h"
#include "foundation/TarvelloSettingsPerformanceBar.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/core/UserDefaults.h"
#include "runtime/LaunchSwitches.h"
#include "settings/BarMetricMenu.h"
#include "settings/BarMetricPopup.h"
#include "settings/GeneralSettingsNeighbours.h"
#include "settings/SegmentedControl.h"
#include "settings/SettingsAppearance.h"
#include "settings/SettingsContentView.h"
#include "settings/SettingsControls.h"
#include "settings/SettingsPageMetrics.h"
#include "settings/SettingsSectionBackgroundView.h"

#include <QCheckBox>

#include <algorithm>

namespace tarvello {

using platform::FontWeight;
using platform::systemFont;

namespace {

constexpr int controlsLeft = 112;
constexpr int subLabelsLeft = 42;

constexpr PerformanceBarLayout layouts[] = {PerformanceBarLayout::oneColumn,
                                            PerformanceBarLayout::twoColumns};
constexpr TarvelloClockDisplayMode clockModes[] = {TarvelloClockDisplayMode::digital,
                                                   TarvelloClockDisplayMode::analog};

void placeCenteredOn(QWidget& label, int left, const QWidget& control) {
    auto size = preferredSize(label);
    label.setGeometry(left, control.y() + (control.height() - size.height()) / 2, size.width(),
                      size.height());
}

template <class Value, std::size_t N>
int indexOf(const Value (&values)[N], Value value) {
    return static_cast<int>(std::find(std::begin(values), std::end(values), value) -
                            std::begin(values));
}

// A disabled label reads dimmed, as the disabled controls beside it do.
void setLabelEnabled(SettingsLabel& label, bool enabled) {
    label.setEnabled(enabled);
    label.setTextColor(enabled ? TarvelloPalette::labelColor()
                               : TarvelloPalette::tertiaryLabelColor());
}

void storeBool(std::string_view key, bool value) {
    if (!isDemoModeEnabled()) {
        platform::UserDefaults::standard().set(key, value);
    }
}

} // namespace

BarViewController::BarViewController() {
    buildViews();
    connectActions();
    rootView_.finishBuilding([this] { layoutSubviews(); }, [this] { refreshControls(); });
}

BarViewController::~BarViewController() = default;

void BarViewController::buildViews() {
    auto* root = rootView_.get();
    // Cards first, so that they lie behind everything else.
    performanceSectionBackground_ = new SettingsSectionBackgroundView(root);
    clockSectionBackground_ = new SettingsSectionBackgroundView(root);
    stashSectionBackground_ = new SettingsSectionBackgroundView(root);

    auto subLabel = [root](std::string_view text) {
        return new SettingsLabel(text, systemFont(12, FontWeight::medium), root);
    };
    barItemsLabel_ =
        new SettingsLabel("Shown in Tarvello", systemFont(13, FontWeight::semibold), root);
    performanceMonitorButton_ = makeSettingsCheckbox("Show Performance Monitor", root);
    performanceLayoutLabel_ = subLabel("Layout");
    performanceLayoutControl_ = new SegmentedControl({{"1 Column", 82}, {"2 Columns", 82}}, root);
    performanceLayoutControl_->setAccessibleName(QStringLiteral("Performance monitor layout"));
    performanceLayoutControl_->setAccessibleDescription(
        QStringLiteral("Choose whether the performance monitor shows one or two columns."));
    performanceMetricsLabel_ = subLabel("Metrics");
    for (auto& popup : metricButtons_) {
        popup = new BarMetricPopup(root);
        popup->setFont(platform::qFont(systemFont(11)));
        popup->setAccessibleDescription(QStringLiteral(
            "Choose a metric for this slot. Choosing one used by another slot swaps the two "
            "slots."));
    }
    clockButton_ = makeSettingsCheckbox("Show Clock", root);
    clockDisplayModeLabel_ = subLabel("Clock Style");
    clockDisplayModeControl_ = new SegmentedControl({{"Digital", 76}, {"Analog", 76}}, root);
    stashButton_ = makeSettingsCheckbox("Show Stash", root);
}

void BarViewController::connectActions() {
    auto* root = rootView_.get();
    QObject::connect(performanceMonitorButton_, &QCheckBox::clicked, root,
                     [this] { togglePerformanceMonitor(); });
    performanceLayoutControl_->onAction = [this] { changePerformanceLayout(); };
    for (int slot = 0; slot < metricSlotCount; ++slot) {
        QObject::connect(metricButtons_[static_cast<std::size_t>(slot)], &QComboBox::activated,
                         root, [this, slot] { changePerformanceMetric(slot); });
    }
    QObject::connect(clockButton_, &QCheckBox::clicked, root, [this] { toggleClock(); });
    clockDisplayModeControl_->onAction = [this] { changeClockDisplayMode(); };
    QObject::connect(stashButton_, &QCheckBox::clicked, root, [this] { toggleStash(); });
}

// The header, then three cards: the performance monitor with its layout and its metric rows
// (left column slots 0 and 1, right column slots 2 and 3), the clock with its style, the Stash.
void BarViewController::layoutSubviews() {
    const int width = rootView_->width();
    auto place = [](QWidget& view, int left, int top) {
        auto size = preferredSize(view);
        view.setGeometry(left, top, size.width(), size.height());
    };
    auto cardAround = [&](SettingsSectionBackgroundView& card, int top, int bottom) {
        card.setGeometry(settingsCardInset, top - settingsCardPadding,
                         width - 2 * settingsCardInset, bottom - top + 2 * settingsCardPadding);
    };

    place(*barItemsLabel_, settingsPageMargin, settingsPageMargin);
    place(*performanceMonitorButton_, settingsPageMargin, bottomOf(*barItemsLabel_) + 18);
    place(*performanceLayoutControl_, controlsLeft, bottomOf(*performanceMonitorButton_) + 10);
    placeCenteredOn(*performanceLayoutLabel_, subLabelsLeft, *performanceLayoutControl_);

    const int popupHeight = preferredSize(*metricButtons_[0]).height();
    const int rowsTop = bottomOf(*performanceLayoutControl_) + 10;
    for (int slot = 0; slot < metricSlotCount; ++slot) {
        int column = slot / 2;
        int row = slot % 2;
        metricButtons_[static_cast<std::size_t>(slot)]->setGeometry(
            controlsLeft + column * (metricPopupWidth + 8), rowsTop + row * (popupHeight + 6),
            metricPopupWidth, popupHeight);
    }
    const int rowsBottom = rowsTop + 2 * popupHeight + 6;
    place(*performanceMetricsLabel_, subLabelsLeft, rowsTop + 3);
    cardAround(*performanceSectionBackground_, performanceMonitorButton_->y(), rowsBottom);

    place(*clockButton_, settingsPageMargin, rowsBottom + 30);
    auto modeLabel = preferredSize(*clockDisplayModeLabel_);
    place(*clockDisplayModeControl_, settingsPageMargin + 18 + modeLabel.width() + 12,
          bottomOf(*clockButton_) + 10);
    placeCenteredOn(*clockDisplayModeLabel_, settingsPageMargin + 18, *clockDisplayModeControl_);
    cardAround(*clockSectionBackground_, clockButton_->y(), bottomOf(*clockDisplayModeControl_));

    place(*stashButton_, settingsPageMargin, bottomOf(*clockDisplayModeControl_) + 30);
    cardAround(*stashSectionBackground_, stashButton_->y(), bottomOf(*stashButton_));
}

void BarViewController::refreshControls() {
    TARVELLO_CHECK_MAIN_THREAD();
    if (auto* window = rootView_->window(); window != rootView_.get()) {
        applyInterfaceStyleAppearance(*window);
    }
    rootView_->update();

    bool monitorOn = TarvelloSettings::isPerformanceMonitorEnabled();
    auto configuration = TarvelloSettings::performanceBarConfiguration();
    performanceMonitorButton_->setChecked(monitorOn);
    performanceLayoutControl_->setSelectedSegment(indexOf(layouts, configuration.layout));
    setLabelEnabled(*performanceLayoutLabel_, monitorOn);
    performanceLayoutControl_->setEnabled(monitorOn);
    setLabelEnabled(*performanceMetricsLabel_, monitorOn);
    refreshMetricPopups(configuration.layout, configuration.metrics, monitorOn);

    bool clockOn = TarvelloSettings::isClockEnabled();
    clockButton_->setChecked(clockOn);
    clockDisplayModeControl_->setSelectedSegment(
        indexOf(clockModes, TarvelloSettings::clockDisplayMode()));
    setLabelEnabled(*clockDisplayModeLabel_, clockOn);
    clockDisplayModeControl_->setEnabled(clockOn);

    stashButton_->setChecked(TarvelloSettings::isStashEnabled());
}

void BarViewController::refreshMetricPopups(PerformanceBarLayout layout,
                                            const std::vector<PerformanceBarMetric>& metrics,
                                            bool enabled) {
    for (int slot = 0; slot < metricSlotCount; ++slot) {
        auto* popup = static_cast<BarMetricPopup*>(metricButtons_[static_cast<std::size_t>(slot)]);
        if (static_cast<std::size_t>(slot) < metrics.size()) {
            auto metric = metrics[static_cast<std::size_t>(slot)];
            popup->selectRawValue(std::string(rawValue(metric)));
            popup->setToolTip(QString::fromUtf8(
                displayName(metric).data(), static_cast<qsizetype>(displayName(metric).size())));
        }
        popup->setAccessibleName(
            QString::fromStdString(barMetricSlotAccessibilityLabel(layout, slot)));
        popup->setEnabled(enabled);
        popup->setHidden(slot >= 2 && layout == PerformanceBarLayout::oneColumn);
    }
}

void BarViewController::refreshBarFeatureItems() {
    auto& neighbours = GeneralSettingsNeighbours::current();
    neighbours.updateDockModeScrollIndicator();
    neighbours.updateBarFeatureItemVisibility();
}

void BarViewController::finishAction() {
    refreshBarFeatureItems();
    refreshControls();
}

void BarViewController::togglePerformanceMonitor() {
    TARVELLO_CHECK_MAIN_THREAD();
    storeBool(TarvelloSettingsKeys::performanceMonitorEnabled,
              performanceMonitorButton_->isChecked());
    finishAction();
}

void BarViewController::changePerformanceLayout() {
    TARVELLO_CHECK_MAIN_THREAD();
    int index = performanceLayoutControl_->selectedSegment();
    if (index < 0 || index >= static_cast<int>(std::size(layouts))) {
        refreshControls();
        return;
    }
    TarvelloSettings::setPerformanceBarConfiguration(barConfigurationWithLayout(
        TarvelloSettings::performanceBarConfiguration(), layouts[index]));
    finishAction();
}

void BarViewController::changePerformanceMetric(int slot) {
    TARVELLO_CHECK_MAIN_THREAD();
    std::optional<std::string> chosen;
    if (slot >= 0 && slot < metricSlotCount) {
        chosen = static_cast<BarMetricPopup*>(metricButtons_[static_cast<std::size_t>(slot)])
                     ->selectedRawValue();
    }
    auto configuration = barConfigurationChoosingMetric(
        TarvelloSettings::performanceBarConfiguration(), slot, chosen);
    if (!configuration) {
        refreshControls();
        return;
    }
    TarvelloSettings::setPerformanceBarConfiguration(*configuration);
    finishAction();
}

void BarViewController::toggleClock() {
    TARVELLO_CHECK_MAIN_THREAD();
    storeBool(TarvelloSettingsKeys::clockEnabled, clockButton_->isChecked());
    finishAction();
}

void BarViewController::changeClockDisplayMode() {
    TARVELLO_CHECK_MAIN_THREAD();
    int index = clockDisplayModeControl_->selectedSegment();
    if (index < 0 || index >= static_cast<int>(std::size(clockModes))) {
        refreshControls();
        return;
    }
    TarvelloSettings::setClockDisplayMode(clockModes[index]);
    finishAction();
}

void BarViewController::toggleStash() {
    TARVELLO_CHECK_MAIN_THREAD();
    TarvelloSettings::setStashEnabled(stashButton_->isChecked());
    finishAction();
}

} // namespace tarvello
