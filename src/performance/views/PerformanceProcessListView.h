#pragma once

#include "performance/views/PerformanceProcessMetricStyle.h"
#include "performance/views/PerformanceScrollingListView.h"

#include <QPointF>
#include <QString>

#include <optional>
#include <vector>

namespace tarvello {

class TarvelloLabel;
struct PerformanceProcessSnapshot;

// The card that ends the CPU, GPU, Memory, Disk and Network pages: a title, column headings and
// one row per process in the order given. Rows are rebuilt on every update while the user's
// scroll position stays where it was, within what the new rows allow.
class PerformanceProcessListView final : public PerformanceScrollingListView {
    Q_OBJECT

public:
    static constexpr int emptyRowHeight = 36;

    // The accessory (the Disk page's sort control) sits at the header's top right and moves the
    // column headings to a second line under a "Name" heading.
    PerformanceProcessListView(const QString& title, PerformanceProcessMetricStyle style,
                               const QString& emptyText, QWidget* accessory = nullptr,
                               QWidget* parent = nullptr);

    // Replaces every row; returns the scroll origin it applied.
    QPointF applyRows(const std::vector<PerformanceProcessSnapshot>& processes,
                      const std::optional<QString>& emptyText = std::nullopt,
                      bool resetScroll = false);

    PerformanceProcessMetricStyle metricStyle() const { return metricStyle_; }
    const QString& emptyText() const { return emptyText_; }
    TarvelloLabel& titleLabel() const { return *titleLabel_; }
    // "PID", "Type", then the two value headings; "Name" last when there is an accessory.
    const std::vector<TarvelloLabel*>& headings() const { return headings_; }

protected:
    void layOutHeader() override;

private:
    void buildHeader(const QString& title, QWidget* accessory);

    TarvelloLabel* titleLabel_ = nullptr;
    TarvelloLabel* nameHeading_ = nullptr;
    QWidget* accessory_ = nullptr;
    std::vector<TarvelloLabel*> headings_;
    PerformanceProcessMetricStyle metricStyle_;
    QString emptyText_;
};

} // namespace tarvello
