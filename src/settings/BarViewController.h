#pragma once

#include "performance/sampling/configuration/PerformanceBarConfiguration.h"
#include "settings/SettingsPage.h"
#include "settings/SettingsPageRoot.h"

#include <array>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;

namespace tarvello {

class SegmentedControl;
class SettingsContentView;
class SettingsLabel;
class SettingsSectionBackgroundView;

// The Bar tab: which optional items every bar shows (performance monitor, clock, Stash), the
// performance monitor's columns and the metric of each of its four slots, and the clock's
// style. Every action writes, pushes the change to every bar, then reads the controls back.
// In demo mode the three items read on and nothing is stored.
class BarViewController final : public SettingsPage {
public:
    static constexpr int metricSlotCount = 4;
    static constexpr int metricPopupWidth = 178;

    BarViewController();
    ~BarViewController() override;

    SettingsContentView& view() override { return *rootView_; }
    void refresh() override { refreshControls(); }

    void refreshControls();
    void refreshMetricPopups(PerformanceBarLayout layout,
                             const std::vector<PerformanceBarMetric>& metrics, bool enabled);
    void refreshBarFeatureItems();

    // The actions; each reads its sender's state.
    void togglePerformanceMonitor();
    void changePerformanceLayout();
    void changePerformanceMetric(int slot);
    void toggleClock();
    void changeClockDisplayMode();
    void toggleStash();

    QCheckBox& performanceMonitorButton() { return *performanceMonitorButton_; }
    SettingsLabel& performanceLayoutLabel() { return *performanceLayoutLabel_; }
    SegmentedControl& performanceLayoutControl() { return *performanceLayoutControl_; }
    SettingsLabel& performanceMetricsLabel() { return *performanceMetricsLabel_; }
    QComboBox& metricButton(int slot) { return *metricButtons_.at(static_cast<std::size_t>(slot)); }
    QCheckBox& clockButton() { return *clockButton_; }
    SettingsLabel& clockDisplayModeLabel() { return *clockDisplayModeLabel_; }
    SegmentedControl& clockDisplayModeControl() { return *clockDisplayModeControl_; }
    QCheckBox& stashButton() { return *stashButton_; }

private:
    void buildViews();
    void connectActions();
    void layoutSubviews();
    void finishAction();

    SettingsPageRoot rootView_;
    SettingsSectionBackgroundView* performanceSectionBackground_ = nullptr;
    SettingsSectionBackgroundView* clockSectionBackground_ = nullptr;
    SettingsSectionBackgroundView* stashSectionBackground_ = nullptr;
    SettingsLabel* barItemsLabel_ = nullptr;
    QCheckBox* performanceMonitorButton_ = nullptr;
    SettingsLabel* performanceLayoutLabel_ = nullptr;
    SegmentedControl* performanceLayoutControl_ = nullptr;
    SettingsLabel* performanceMetricsLabel_ = nullptr;
    std::array<QComboBox*, metricSlotCount> metricButtons_{};
    QCheckBox* clockButton_ = nullptr;
    SettingsLabel* clockDisplayModeLabel_ = nullptr;
    SegmentedControl* clockDisplayModeControl_ = nullptr;
    QCheckBox* stashButton_ = nullptr;
};

} // namespace tarvello
