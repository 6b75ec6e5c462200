#include "performance/views/PerformanceDiskProcessSortControl.h"

#include "foundation/views/TextSegment.h"
#include "platform/ui/Fonts.h"

namespace tarvello {

namespace {

using Mode = PerformanceProcessDiskSortMode;

// Rounded segments without a track.
CapsuleTabControl::Style sortStyle() {
    return {.height = PerformanceDiskProcessSortControl::height,
            .selectionRadius = 6,
            .pointingHandCursor = false};
}

} // namespace

PerformanceDiskProcessSortControl::PerformanceDiskProcessSortControl(Mode mode, QWidget* parent)
    : CapsuleTabControl(
          sortStyle(), [this](int index) { handleSelection(index); }, parent),
      sortMode_(mode) {
    setToolTip("Sort processes by current disk speed or lifetime total disk I/O");
    setAccessibleName("Disk process sorting");
    setAccessibleDescription("Choose Current for live speed or Total for disk I/O since process "
                             "launch");
    const auto font = platform::qFont(platform::systemFont(11, platform::FontWeight::medium));
    const char* titles[] = {"Current", "Total"};
    for (int index = 0; index < 2; ++index) {
        addSegment(new TextSegment(titles[index], font, this), titles[index], {},
                   segmentWidths[index]);
    }
    selectSegmentOfMode();
}

QAbstractButton& PerformanceDiskProcessSortControl::segment(int index) const {
    return segmentAt(index);
}

void PerformanceDiskProcessSortControl::handleSelection(int segment) {
    if (segment != 0 && segment != 1) {
        selectSegmentOfMode();
        return;
    }
    auto mode = segment == 0 ? Mode::currentRate : Mode::lifetimeTotal;
    selectSegmentOfMode();
    if (mode == sortMode_) {
        return;
    }
    sortMode_ = mode;
    selectSegmentOfMode();
    if (sortModeDidChange) {
        sortModeDidChange(mode);
    }
}

// Exactly one segment stays selected: a click on the selected one does not clear it.
void PerformanceDiskProcessSortControl::selectSegmentOfMode() {
    selectIndex(sortMode_ == Mode::currentRate ? 0 : 1);
}

} // namespace tarvello
