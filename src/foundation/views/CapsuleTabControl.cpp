#include "foundation/views/CapsuleTabControl.h"
#include "platform/desktop/KeyNames.h"

#include "foundation/views/Capsule.h"
#include "foundation/views/SegmentButton.h"
#include "platform/ui/AppearancePalettes.h"
#include "platform/ui/QtApplicationAppearance.h"

#include <QPainter>

namespace tarvello {

CapsuleTabControl::CapsuleTabControl(Style style, std::function<void(int)> clicked, QWidget* parent)
    : QWidget(parent), style_(std::move(style)), clicked_(std::move(clicked)) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
}

void CapsuleTabControl::addSegment(SegmentButton* segment, const char* name) {
    const int index = static_cast<int>(segments_.size());
    segment->setCursor(Qt::PointingHandCursor);
    segment->setGeometry(index * style_.segmentWidth, 0, style_.segmentWidth, height);
    segment->setAccessibleName(QString::fromUtf8(name));
    segment->setToolTip(QString::fromStdString(
        platform::keyText(std::string(name) + " (⌘" + std::to_string(index + 1) + ", ⌘⇧[ / ])")));
    connect(segment, &QAbstractButton::clicked, this, [this, index] {
        // The button toggled itself: the selection stays until the owner changes tabs.
        selectIndex(selected_);
        if (clicked_) {
            clicked_(index);
        }
    });
    segments_.push_back(segment);
    setFixedSize(static_cast<int>(segments_.size()) * style_.segmentWidth, height);
    selectIndex(selected_);
}

void CapsuleTabControl::selectIndex(int index) {
    selected_ = index;
    for (int each = 0; each < static_cast<int>(segments_.size()); ++each) {
        segments_[each]->setChecked(each == index);
    }
}

void CapsuleTabControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    auto appearance = platform::widgetAppearance(*this);
    QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    drawCapsule(painter, bounds, platform::resolvedQColor(style_.background, appearance),
                platform::resolvedQColor(style_.border, appearance));
}

} // namespace tarvello
