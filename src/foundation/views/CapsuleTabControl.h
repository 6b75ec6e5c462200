#pragma once

#include "platform/core/Appearance.h"

#include <QWidget>

#include <functional>
#include <vector>

namespace tarvello {

class SegmentButton;

// A detail view's tab switch: equal segments in one capsule that never take the keyboard (it
// stays with the detail). A click reports the segment's index and leaves the selection to the
// owner, which selects the tab it actually shows.
class CapsuleTabControl : public QWidget {
public:
    struct Style {
        int segmentWidth = 0;
        platform::DynamicColor background;
        platform::DynamicColor border;
    };

    static constexpr int height = 28;

    int selectedIndex() const { return selected_; }
    SegmentButton& segmentAt(int index) const { return *segments_.at(index); }

protected:
    CapsuleTabControl(Style style, std::function<void(int)> clicked, QWidget* parent);

    // Appends the next segment, made with this control as its parent; its name shows in the tooltip
    // with the tab's shortcuts.
    void addSegment(SegmentButton* segment, const char* name);
    void selectIndex(int index);
    void paintEvent(QPaintEvent* event) override;

private:
    Style style_;
    std::function<void(int)> clicked_;
    std::vector<SegmentButton*> segments_;
    int selected_ = 0;
};

} // namespace tarvello
