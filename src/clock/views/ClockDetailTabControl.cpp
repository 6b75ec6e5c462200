#include "clock/views/ClockDetailTabControl.h"

#include "clock/ClockDetailPalette.h"
#include "foundation/views/SegmentButton.h"
#include "platform/ui/AppearancePalettes.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/QtApplicationAppearance.h"

#include <QPainter>
#include <QPainterPath>

namespace tarvello {

namespace {

constexpr int segmentWidth = 76;

class TextSegment final : public SegmentButton {
public:
    TextSegment(const QString& title, QWidget* parent) : SegmentButton(parent) {
        setText(title);
        setCursor(Qt::PointingHandCursor);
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
    : QWidget(parent), changed_(std::move(changed)) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    const char* titles[] = {"Day", "Month"};
    for (int index = 0; index < 2; ++index) {
        auto* segment = new TextSegment(titles[index], this);
        segment->setGeometry(index * segmentWidth, 0, segmentWidth, 28);
        segment->setToolTip(QString::fromUtf8(titles[index]) +
                            QString(" (⌘%1, ⌘⇧[ / ])").arg(index + 1));
        auto tab = static_cast<ClockDetailTab>(index);
        connect(segment, &QAbstractButton::clicked, this, [this, tab] {
            setSelectedTab(selected_);
            if (changed_) {
                changed_(tab);
            }
        });
        segments_[index] = segment;
    }
    setFixedSize(2 * segmentWidth, 28);
    setSelectedTab(ClockDetailTab::today);
}

void ClockDetailTabControl::setSelectedTab(ClockDetailTab tab) {
    selected_ = tab;
    for (int index = 0; index < 2; ++index) {
        segments_[index]->setChecked(index == static_cast<int>(tab));
    }
}

void ClockDetailTabControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    auto appearance = platform::widgetAppearance(*this);
    QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath capsule;
    capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    painter.fillPath(capsule,
                     platform::resolvedQColor(ClockDetailPalette::sectionBackground(), appearance));
    painter.strokePath(
        capsule,
        QPen(platform::resolvedQColor(ClockDetailPalette::controlBorder(), appearance), 1));
}

} // namespace tarvello
