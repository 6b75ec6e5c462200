#pragma once

#include "foundation/TarvelloPalette.h"
#include "platform/core/Appearance.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace tarvello {

class SegmentButton;

// The segmented switches of the detail views and the Launcher: segments side by side, optionally on
// a capsule track, the selected one filled. Segments never take the keyboard (it stays with the
// view that shows them). Choosing a segment reports its index and leaves the selection to the
// owner, which selects the tab it actually shows. Main thread.
class CapsuleTabControl : public QWidget {
public:
    // When a segment counts as chosen: when the pointer is released over it (a click), or at once
    // when the button goes down.
    enum class Activation { release, press };

    // The capsule behind every segment; with a border it sits half a point in, so that the
    // one-point edge covers whole pixels.
    struct Track {
        platform::DynamicColor fill;
        std::optional<platform::DynamicColor> border;
    };

    struct Style {
        // Of every segment that is not given its own width.
        int segmentWidth = 0;
        int height = 28;
        std::optional<Track> track;
        // The selected segment's fill sits `selectionInset` points inside it: a capsule, or a
        // rectangle rounded by `selectionRadius`.
        platform::DynamicColor selectionFill = TarvelloPalette::itemBackgroundColor();
        double selectionInset = 1;
        std::optional<double> selectionRadius;
        Activation activation = Activation::release;
        bool pointingHandCursor = true;
    };

    CapsuleTabControl(Style style, std::function<void(int)> chosen, QWidget* parent);

    // "Day (⌘1, ⌘⇧[ / ])" in this desktop's key names: a tab's name with the keys that reach it.
    static QString shortcutToolTip(std::string_view name, int number);

    // Appends the next segment, made with this control as its parent. `toolTip` shows over the
    // segment (none when empty); `width` 0 takes the style's.
    void addSegment(SegmentButton* segment, const QString& name, const QString& toolTip,
                    int width = 0);
    int segmentCount() const { return static_cast<int>(segments_.size()); }
    SegmentButton& segmentAt(int index) const { return *segments_.at(index); }
    int selectedIndex() const { return selected_; }
    // Any index outside the segments selects none.
    void selectIndex(int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void choose(int index);

    Style style_;
    std::function<void(int)> chosen_;
    std::vector<SegmentButton*> segments_;
    int selected_ = 0;
};

} // namespace tarvello
