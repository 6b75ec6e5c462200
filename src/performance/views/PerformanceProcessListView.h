#pragma once

#include "performance/views/PerformanceAppearanceRefreshable.h"
#include "performance/views/PerformanceInsetRoundedView.h"
#include "performance/views/PerformanceProcessMetricStyle.h"

#include <QPointF>
#include <QString>

#include <optional>
#include <vector>

class QScrollArea;
class QVBoxLayout;

namespace tarvello {

class TarvelloLabel;
struct PerformanceProcessSnapshot;

// The card that ends the CPU, GPU, Memory, Disk and Network pages: a title, column headings and
// one row per process in the order given. Rows are rebuilt on every update while the user's
// scroll position stays where it was, within what the new rows allow.
class PerformanceProcessListView final : public PerformanceInsetRoundedView,
                                         public PerformanceAppearanceRefreshable {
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
    void refreshAppearance() override;

    PerformanceProcessMetricStyle metricStyle() const { return metricStyle_; }
    const QString& emptyText() const { return emptyText_; }
    QPointF storedScrollOrigin() const { return storedScrollOrigin_; }
    QScrollArea& scrollView() const { return *scrollView_; }
    QWidget& rowStack() const { return *rowStack_; }
    QWidget& headerView() const { return *headerView_; }
    TarvelloLabel& titleLabel() const { return *titleLabel_; }
    // "PID", "Type", then the two value headings; "Name" last when there is an accessory.
    const std::vector<TarvelloLabel*>& headings() const { return headings_; }
    std::vector<QWidget*> rows() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildHeader(const QString& title, QWidget* accessory);
    void layOutHeader();
    QPointF restoreListScrollOffset(double savedOffset);
    void handleScrollChange();
    void fitRowStackWidth();

    QScrollArea* scrollView_ = nullptr;
    QWidget* rowStack_ = nullptr;
    QVBoxLayout* rowLayout_ = nullptr;
    QWidget* headerView_ = nullptr;
    TarvelloLabel* titleLabel_ = nullptr;
    TarvelloLabel* nameHeading_ = nullptr;
    QWidget* accessory_ = nullptr;
    std::vector<TarvelloLabel*> headings_;
    PerformanceProcessMetricStyle metricStyle_;
    QString emptyText_;
    QPointF storedScrollOrigin_;
    bool isApplyingRows_ = false;
};

} // namespace tarvello
