#pragma once

#include "stash/StashDetailTab.h"

#include <QWidget>

#include <array>
#include <functional>

namespace tarvello {

class SegmentButton;

// The Stash detail's three tabs as symbol segments, 44 points each, that never take the
// keyboard (it stays with the detail).
class StashDetailTabControl final : public QWidget {
public:
    explicit StashDetailTabControl(std::function<void(StashDetailTab)> changed,
                                   QWidget* parent = nullptr);

    void setSelectedTab(StashDetailTab tab);
    StashDetailTab selectedTab() const { return selected_; }
    SegmentButton& segment(StashDetailTab tab) const { return *segments_[static_cast<int>(tab)]; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void(StashDetailTab)> changed_;
    std::array<SegmentButton*, stashDetailTabCount> segments_{};
    StashDetailTab selected_ = StashDetailTab::stash;
};

} // namespace tarvello
