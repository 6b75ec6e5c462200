#pragma once

#include "foundation/views/CapsuleTabControl.h"
#include "stash/StashDetailTab.h"

#include <functional>

namespace tarvello {

// The Stash detail's three tabs as symbol segments, 44 points each.
class StashDetailTabControl final : public CapsuleTabControl {
public:
    explicit StashDetailTabControl(std::function<void(StashDetailTab)> changed,
                                   QWidget* parent = nullptr);

    void setSelectedTab(StashDetailTab tab) { selectIndex(static_cast<int>(tab)); }
    StashDetailTab selectedTab() const { return static_cast<StashDetailTab>(selectedIndex()); }
    SegmentButton& segment(StashDetailTab tab) const { return segmentAt(static_cast<int>(tab)); }
};

} // namespace tarvello
