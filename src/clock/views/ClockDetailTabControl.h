#pragma once

#include "clock/ClockDetailKeyMap.h"
#include "foundation/views/CapsuleTabControl.h"

#include <functional>

namespace tarvello {

// The "Day" / "Month" switch of the clock's detail: two text segments, 76 points each.
class ClockDetailTabControl final : public CapsuleTabControl {
public:
    explicit ClockDetailTabControl(std::function<void(ClockDetailTab)> changed,
                                   QWidget* parent = nullptr);

    void setSelectedTab(ClockDetailTab tab) { selectIndex(static_cast<int>(tab)); }
    ClockDetailTab selectedTab() const { return static_cast<ClockDetailTab>(selectedIndex()); }
    SegmentButton& segment(ClockDetailTab tab) const { return segmentAt(static_cast<int>(tab)); }
};

} // namespace tarvello
