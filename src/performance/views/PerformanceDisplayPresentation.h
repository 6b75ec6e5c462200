#pragma once

#include "performance/sampling/PerformanceAlert.h"
#include "performance/sampling/PerformanceSnapshot.h"
#include "performance/sampling/configuration/PerformanceBarConfiguration.h"
#include "platform/core/Appearance.h"

#include <QRectF>
#include <QSizeF>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the bar's performance widget shows and where, as plain functions of its configuration,
// snapshot, alerts and bounds. Text widths come from the caller's font metrics.
namespace tarvello::PerformanceDisplayPresentation {

// The width of a text in a slot's font, in points.
using TextWidth = std::function<double(std::string_view)>;

inline constexpr double minimumWideWidth = 140;
inline constexpr double maximumWideWidth = 200;
inline constexpr double minimumNarrowWidth = 64;
inline constexpr double maximumNarrowWidth = 140;
inline constexpr double padding = 12;
inline constexpr double columnGap = 2;
inline constexpr double textAllowance = 4;
// Width changes smaller than this are not reported to the bar.
inline constexpr double widthReportThreshold = 0.5;
inline constexpr const char* defaultToolTip = "Performance Monitor";

int visibleMetricCount(PerformanceBarLayout layout);

// The label, a blank and the widest value of the metric's compact format.
std::string sampleText(PerformanceBarMetric metric);

// The text of every slot: the formatted value, or the label and " --" without a snapshot.
std::array<std::string, 4> metricTexts(const PerformanceBarConfiguration& configuration,
                                       const PerformanceSnapshot* snapshot);

// The widest sample text among `slotIndices` plus its allowance; 0 for no slot.
double measureSampleColumnWidth(const PerformanceBarConfiguration& configuration,
                                std::initializer_list<int> slotIndices, const TextWidth& width);
double leftColumnWidth(const PerformanceBarConfiguration& configuration, const TextWidth& width);
double rightColumnWidth(const PerformanceBarConfiguration& configuration, const TextWidth& width);

// The width the bar gives the widget; an alert widens one column to the two-column range.
double preferredWidth(const PerformanceBarConfiguration& configuration, bool hasAlerts,
                      const TextWidth& width);

struct DisplayLayout {
    std::array<QRectF, 4> metricFrames;
    QRectF alertIconFrame;
    QRectF alertTextFrame;
    QRectF highlightFrame;
};

struct DisplayLayoutInput {
    QSizeF bounds;
    PerformanceBarLayout layout = PerformanceBarLayout::twoColumns;
    double leftColumnWidth = 0;
    double rightColumnWidth = 0;
    // The first active alert, if any.
    std::optional<PerformanceAlertKind> alertKind;
    // The alert title's fitting size.
    QSizeF alertTextSize;
};

// Frames in the widget's coordinates (y down). Columns sit flush right; narrow bounds take width
// from the left column first (at most half the excess), then the right, then the left again.
DisplayLayout makeDisplayLayout(const DisplayLayoutInput& input);

struct HighlightColors {
    platform::RGBAColor fill;
    platform::RGBAColor border;
    bool operator==(const HighlightColors&) const = default;
};

// Alerts win over hover and the open detail; the first alert decides red or orange.
HighlightColors highlightColors(const std::vector<PerformanceAlert>& alerts, bool isHovered,
                                bool isDetailPresented, platform::Appearance widgetAppearance,
                                platform::Appearance interfaceAppearance);

struct AlertPresentation {
    bool showsAlert = false;
    std::string title;
    std::string symbolName;
    platform::RGBAColor symbolTint;
    std::string toolTip = defaultToolTip;
    bool operator==(const AlertPresentation&) const = default;
};

// The first alert's title and symbol, and every alert's detail in the tooltip.
AlertPresentation alertPresentation(const std::vector<PerformanceAlert>& alerts);

// Whether two alert lists show the same symbol, title and tint in the same order (their details
// may differ).
bool haveSameLook(const std::vector<PerformanceAlert>& a, const std::vector<PerformanceAlert>& b);

// A width change the bar must hear of.
bool isReportableWidthChange(double before, double after);

} // namespace tarvello::PerformanceDisplayPresentation
