#include "foundation/views/CapsuleTabControl.h"

#include "foundation/views/Capsule.h"
#include "foundation/views/SegmentButton.h"
#include "platform/desktop/KeyNames.h"
#include "platform/ui/AppearancePalettes.h"
#include "platform/ui/QtApplicationAppearance.h"

#include <QPainter>

#include <string>

namespace tarvello {

CapsuleTabControl::CapsuleTabControl(Style style, std::function<void(int)> chosen, QWidget* parent)
    : QWidget(parent), style_(std::move(style)), chosen_(std::move(chosen)) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
}

QString CapsuleTabControl::shortcutToolTip(std::string_view name, int number) {
    return QString::fromStdString(
        platform::keyText(std::string(name) + " (⌘" + std::to_string(number) + ", ⌘⇧[ / ])"));
}

void CapsuleTabControl::addSegment(SegmentButton* segment, const QString& name,
                                   const QString& toolTip, int width) {
    const int index = segmentCount();
    const int left = segments_.empty() ? 0 : segments_.back()->geometry().right() + 1;
    if (style_.pointingHandCursor) {
        segment->setCursor(Qt::PointingHandCursor);
    }
    segment->setGeometry(left, 0, width > 0 ? width : style_.segmentWidth, style_.height);
    segment->setAccessibleName(name);
    segment->setToolTip(toolTip);
    if (style_.activation == Activation::press) {
        connect(segment, &QAbstractButton::pressed, this, [this, index] { choose(index); });
    }
    connect(segment, &QAbstractButton::clicked, this, [this, index] {
        // The button toggled itself: the selection stays until the owner changes tabs.
        selectIndex(selected_);
        if (style_.activation == Activation::release) {
            choose(index);
        }
    });
    segments_.push_back(segment);
    setFixedSize(segment->geometry().right() + 1, style_.height);
    selectIndex(selected_);
}

void CapsuleTabControl::choose(int index) {
    if (chosen_) {
        chosen_(index);
    }
}

void CapsuleTabControl::selectIndex(int index) {
    selected_ = index;
    for (int each = 0; each < segmentCount(); ++each) {
        segments_[each]->setChecked(each == index);
    }
    update();
}

void CapsuleTabControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto appearance = platform::widgetAppearance(*this);
    if (style_.track) {
        const auto& track = *style_.track;
        const double inset = track.border ? 0.5 : 0;
        std::optional<QColor> border;
        if (track.border) {
            border = platform::resolvedQColor(*track.border, appearance);
        }
        drawCapsule(painter, QRectF(rect()).adjusted(inset, inset, -inset, -inset),
                    platform::resolvedQColor(track.fill, appearance), border);
    }
    if (selected_ < 0 || selected_ >= segmentCount()) {
        return;
    }
    const double inset = style_.selectionInset;
    const auto bounds =
        QRectF(segments_[selected_]->geometry()).adjusted(inset, inset, -inset, -inset);
    QPainterPath fill;
    if (style_.selectionRadius) {
        fill.addRoundedRect(bounds, *style_.selectionRadius, *style_.selectionRadius);
    } else {
        fill = capsulePath(bounds);
    }
    painter.fillPath(fill, platform::resolvedQColor(style_.selectionFill, appearance));
}

} // namespace tarvello
