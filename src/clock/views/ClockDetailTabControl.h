#pragma once

#include "clock/ClockDetailKeyMap.h"

#include <QWidget>

#include <array>
#include <functional>

namespace tarvello {

class SegmentButton;

// The "Day" / "Month" switch of the clock's detail: two capsule segments, 76 points each,
// that never take the keyboard (it stays with the detail view).
class ClockDetailTabControl final : public QWidget {
public:
    explicit ClockDetailTabControl(std::function<void(ClockDetailTab)> changed,
                                   QWidget* parent = nullptr);

    void setSelectedTab(ClockDetailTab tab);
    ClockDetailTab selectedTab() const { return selected_; }
    SegmentButton& segment(ClockDetailTab tab) const { return *segments_[static_cast<int>(tab)]; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void(ClockDetailTab)> changed_;
    std::array<SegmentButton*, 2> segments_{};
    ClockDetailTab selected_ = ClockDetailTab::today;
};

} // namespace tarvello
