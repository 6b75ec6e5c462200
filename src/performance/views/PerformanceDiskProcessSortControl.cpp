#include "performance/views/PerformanceDiskProcessSortControl.h"

#include "foundation/TarvelloPalette.h"
#include "performance/views/PerformancePalette.h"
#include "platform/ui/AppearancePalettes.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/QtApplicationAppearance.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPainterPath>

namespace tarvello {

namespace {

using Mode = PerformanceProcessDiskSortMode;

// One rounded segment: filled while selected, its label centred.
class SortSegment final : public QAbstractButton {
public:
    SortSegment(const QString& title, QWidget* parent) : QAbstractButton(parent) {
        setText(title);
        setCheckable(true);
        setFocusPolicy(Qt::NoFocus);
        setFont(platform::qFont(platform::systemFont(11, platform::FontWeight::medium)));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        auto appearance = platform::widgetAppearance(*this);
        auto bounds = QRectF(rect()).adjusted(1, 1, -1, -1);
        if (isChecked()) {
            QPainterPath fill;
            fill.addRoundedRect(bounds, 6, 6);
            painter.fillPath(
                fill, platform::resolvedQColor(TarvelloPalette::itemBackgroundColor(), appearance));
        }
        const auto& color = isChecked() ? PerformancePalette::performanceLabelColor()
                                        : PerformancePalette::performanceSecondaryLabelColor();
        painter.setPen(platform::resolvedQColor(color, appearance));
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
