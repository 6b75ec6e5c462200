#pragma once

#include "performance/views/PerformanceAppearanceRefreshable.h"
#include "performance/views/PerformanceInsetRoundedView.h"
#include "performance/views/PerformanceProcessMetricStyle.h"

#include <QIcon>

#include <vector>

namespace tarvello {

class TarvelloLabel;
struct PerformanceProcessSnapshot;

// One process of a list: icon, name, process identifier, kind and the style's two value
// columns. Built once for one process and thrown away at the next update.
class PerformanceProcessRowView final : public PerformanceInsetRoundedView,
                                        public PerformanceAppearanceRefreshable {
    Q_OBJECT

public:
    static constexpr double iconSize = 18;

    explicit PerformanceProcessRowView(QWidget* parent = nullptr);

    void configure(const PerformanceProcessSnapshot& process, PerformanceProcessMetricStyle style);
    void refreshAppearance() override;

    TarvelloLabel* nameLabel() const { return nameLabel_; }
    TarvelloLabel* processIdentifierLabel() const { return processIdentifierLabel_; }
    TarvelloLabel* kindLabel() const { return kindLabel_; }
    // Main text first, then the second line when there is one.
    const std::vector<TarvelloLabel*>& primaryColumn() const { return primaryColumn_; }
    const std::vector<TarvelloLabel*>& secondaryColumn() const { return secondaryColumn_; }
    QWidget* iconView() const { return iconView_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* iconView_ = nullptr;
    TarvelloLabel* nameLabel_ = nullptr;
    TarvelloLabel* processIdentifierLabel_ = nullptr;
    TarvelloLabel* kindLabel_ = nullptr;
    std::vector<TarvelloLabel*> primaryColumn_;
    std::vector<TarvelloLabel*> secondaryColumn_;
    double primaryColumnWidth_ = 56;
};

} // namespace tarvello
