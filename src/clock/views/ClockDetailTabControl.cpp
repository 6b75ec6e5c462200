#include "clock/views/ClockDetailTabControl.h"

#include "clock/ClockDetailPalette.h"
#include "foundation/views/SegmentButton.h"
#include "platform/ui/Fonts.h"

#include <QPainter>

namespace tarvello {

namespace {

class TextSegment final : public SegmentButton {
public:
    TextSegment(const char* title, QWidget* parent) : SegmentButton(parent) {
        setText(QString::fromUtf8(title));
    }

protected:
    void paintContent(QPainter& painter, const QRectF& bounds, const QColor& color) override {
        painter.setFont(platform::qFont(platform::systemFont(12, platform::FontWeight::semibold)));
        painter.setPen(color);
        painter.drawText(bounds, Qt::AlignCenter, text());
    }
};

} // namespace

ClockDetailTabControl::ClockDetailTabControl(std::function<void(ClockDetailTab)> changed,
                                             QWidget* parent)
    : CapsuleTabControl(
          {76, ClockDetailPalette::sectionBackground(), ClockDetailPalette::controlBorder()},
          [changed = std::move(changed)](int index) {
              if (changed) {
                  changed(static_cast<ClockDetailTab>(index));
              }
          },
          parent) {
    addSegment(new TextSegment("Day", this), "Day");
    addSegment(new TextSegment("Month", this), "Month");
}

} // namespace tarvello
