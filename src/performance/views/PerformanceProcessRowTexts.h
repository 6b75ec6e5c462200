#pragma once

#include "performance/sampling/PerformanceSnapshot.h"
#include "performance/views/PerformanceProcessMetricStyle.h"
#include "platform/core/Appearance.h"

#include <string>
#include <string_view>

namespace tarvello {

// A value column's text and, for disk rows, its "Total " line.
struct PerformanceProcessColumnTexts {
    std::string main;
    std::string secondLine;
    bool operator==(const PerformanceProcessColumnTexts&) const = default;
};

PerformanceProcessColumnTexts processPrimaryColumnTexts(const PerformanceProcessSnapshot& process,
                                                        PerformanceProcessMetricStyle style);
PerformanceProcessColumnTexts processSecondaryColumnTexts(const PerformanceProcessSnapshot& process,
                                                          PerformanceProcessMetricStyle style);

// "App", "Agent", "BG", "Sys" or "Proc".
std::string_view processKindText(PerformanceProcessKind kind);

// What a process list of a style shows in its headings and how it sizes its columns and rows.
struct PerformanceProcessStyleLook {
    std::string_view primaryHeading;
    std::string_view secondaryHeading;
    const platform::DynamicColor& primaryColor;
    const platform::DynamicColor& secondaryColor;
    double primaryColumnWidth;
    double rowHeight;
};
PerformanceProcessStyleLook processStyleLook(PerformanceProcessMetricStyle style);

// The icon's identity: the bundle path, else the executable path, else the bundle identifier,
// else "pid:" and the process identifier.
std::string processIconIdentity(const PerformanceProcessSnapshot& process);
// The identity, "|" and the size rounded to whole points.
std::string processIconCacheKey(const PerformanceProcessSnapshot& process, double size);

// The saved offset kept within what the content allows, never below 0.
double clampedListScrollOffset(double savedOffset, double contentHeight, double clipHeight);

} // namespace tarvello
