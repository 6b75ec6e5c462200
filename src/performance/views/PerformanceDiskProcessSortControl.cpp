#include "performance/views/PerformanceDiskProcessSortControl.h"

#include "foundation/views/SegmentButton.h"
#include "platform/ui/Fonts.h"

#include <QPainter>

namespace tarvello {

namespace {

using Mode = PerformanceProcessDiskSortMode;

// One rounded segment: filled while selected, its label centred.
class SortSegment final : public SegmentButton {
public:
    SortSegment(const QString& title, QWidget* parent) : SegmentButton(parent, 6) {
        setText(title);
        setFont(platform::qFont(platform::systemFont(11, platform::FontWeight::medium)));
    }

protected:
    void paintContent(QPainter& painter, const QRectF& bounds, const QColor& color) override {
        painter.setPen(color);
        painter.setFont(font());
        painter.drawText(bounds, Qt::AlignCenter, text());
    }
};

} // namespace

PerformanceDiskProcessSortControl::PerformanceDiskProcessSortControl(Mode mode, QWidget* parent)
    : QWidget(parent), sortMode_(mode) {
    setToolTip("Sort processes by current disk speed or lifetime total disk I/O");
    setAccessibleName("Disk process sorting");
    setAccessibleDescription("Choose Current for live speed or Total for disk I/O since process "
                             "launch");
    int x = 0;
    const char* titles[] = {"Current", "Total"};
    for (int index = 0; index < 2; ++index) {
        auto* segment = new SortSegment(titles[index], this);
        segment->setGeometry(x, 0, segmentWidths[index], height);
        x += segmentWidths[index];
        QObject::connect(segment, &QAbstractButton::clicked, this,
                         [this, index] { handleSelection(index); });
        segments_[index] = segment;
    }
    setFixedSize(x, height);
    selectSegmentOfMode();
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
    int selected = sortMode_ == Mode::currentRate ? 0 : 1;
    for (int index = 0; index < 2; ++index) {
        segments_[index]->setChecked(index == selected);
    }
}

} // namespace tarvello
