#pragma once

#include "performance/views/PerformancePageContent.h"
#include "platform/core/Appearance.h"

#include <QWidget>

#include <vector>

namespace tarvello {

class PerformanceDiskSummaryCardView;
class PerformanceGraphCardView;
class PerformanceNetworkSummaryCardView;
class PerformanceSummaryCardView;

// The cards the performance pages share. A card is made showing "--" and "Waiting"; its
// updater writes the texts of the newest snapshot (null before the first sample).
PerformanceSummaryCardView* makeCPUSummaryCard(const PerformanceSnapshot* snapshot,
                                               bool showsCoreCount);
void updateCPUSummaryCard(PerformanceSummaryCardView& card, const PerformanceSnapshot* snapshot,
                          bool showsCoreCount);
PerformanceSummaryCardView* makeGPUSummaryCard(const PerformanceSnapshot* snapshot);
PerformanceSummaryCardView* makeMemorySummaryCard(const PerformanceSnapshot* snapshot);
PerformanceSummaryCardView* makeUnifiedMemoryCard(const PerformanceSnapshot* snapshot);
PerformanceSummaryCardView* makeDownloadCard(const PerformanceSnapshot* snapshot);
PerformanceSummaryCardView* makeUploadCard(const PerformanceSnapshot* snapshot);
// A summary card of the given look, filled by `texts`.
PerformanceSummaryCardView*
makeSummaryCard(const QString& title, const platform::DynamicColor& accent, double valueFontSize);
void applyCardTexts(PerformanceSummaryCardView& card, const PerformanceCardTexts& texts);
void updateDiskSummaryCard(PerformanceDiskSummaryCardView& card,
                           const PerformanceSnapshot* snapshot);
void updateNetworkSummaryCard(PerformanceNetworkSummaryCardView& card,
                              const PerformanceSnapshot* snapshot);

// A history card with its title shown unless `showsTitle` is false, and its three series
// colours; `applyHistoryContent` fills it.
PerformanceGraphCardView*
makeHistoryCard(const QString& title, const platform::DynamicColor& primary,
                const platform::DynamicColor& secondary, QWidget* leadingAccessory = nullptr,
                bool showsTitle = true, const platform::DynamicColor* tertiary = nullptr);
void applyHistoryContent(PerformanceGraphCardView& card, const PerformanceHistoryContent& content);

// A row of cards 8 points apart, all of one width, filling the row's width and height.
QWidget* makePerformanceCardRow(const std::vector<QWidget*>& cards);
// The same with the lead card twice as wide as each follower.
QWidget* makeBatteryHeaderRow(QWidget* lead, const std::vector<QWidget*>& followers);

} // namespace tarvello
