#pragma once

#include "foundation/views/CapsuleTabControl.h"
#include "performance/sampling/PerformanceDiskPresentation.h"

#include <array>
#include <functional>

class QAbstractButton;

namespace tarvello {

// The Disk list's two-segment switch: "Current" orders the processes by present disk speed,
// "Total" by disk I/O since each started. Tells the page only of a change the user made.
// Main thread.
class PerformanceDiskProcessSortControl final : public CapsuleTabControl {
public:
    static constexpr int height = 22;
    static constexpr std::array<int, 2> segmentWidths{58, 48};

    explicit PerformanceDiskProcessSortControl(PerformanceProcessDiskSortMode mode,
                                               QWidget* parent = nullptr);

    QSize sizeHint() const override { return {segmentWidths[0] + segmentWidths[1], height}; }

    std::function<void(PerformanceProcessDiskSortMode)> sortModeDidChange;
    PerformanceProcessDiskSortMode sortMode() const { return sortMode_; }
    QAbstractButton& segment(int index) const;
    // A click on segment 0, 1 or neither (any other value).
    void handleSelection(int segment);

private:
    void selectSegmentOfMode();

    PerformanceProcessDiskSortMode sortMode_;
};

} // namespace tarvello
