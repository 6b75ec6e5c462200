#include "stash/views/StashDetailTabControl.h"

#include "foundation/TarvelloPalette.h"
#include "foundation/views/SegmentButton.h"
#include "platform/ui/AppearancePalettes.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/QtApplicationAppearance.h"
#include "platform/ui/SymbolImage.h"

#include <QPainter>
#include <QPainterPath>

namespace tarvello {

namespace {

constexpr int segmentWidth = 44;
constexpr int segmentHeight = 28;

class SymbolSegment final : public SegmentButton {
public:
    SymbolSegment(const char* symbol, QWidget* parent)
        : SegmentButton(parent),
          symbol_(platform::SymbolImage::named(symbol, 12, platform::FontWeight::semibold)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintContent(QPainter& painter, const QRectF& bounds, const QColor& color) override {
        if (symbol_) {
            constexpr double side = 15;
            symbol_->draw(
                painter,
                QRectF(bounds.center().x() - side / 2, bounds.center().y() - side / 2, side, side),
                color);
        }
    }

private:
    std::optional<platform::SymbolImage> symbol_;
};

} // namespace

StashDetailTabControl::StashDetailTabControl(std::function<void(StashDetailTab)> changed,
                                             QWidget* parent)
    : QWidget(parent), changed_(std::move(changed)) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    const char* symbols[] = {"tray.full", "doc.on.clipboard", "note.text"};
    const char* names[] = {"Stash", "Clipboard", "Notes"};
    for (int index = 0; index < stashDetailTabCount; ++index) {
        auto* segment = new SymbolSegment(symbols[index], this);
        segment->setGeometry(index * segmentWidth, 0, segmentWidth, segmentHeight);
        segment->setAccessibleName(names[index]);
        segment->setToolTip(QString::fromUtf8(names[index]) +
                            QString(" (⌘%1, ⌘⇧[ / ])").arg(index + 1));
        auto tab = static_cast<StashDetailTab>(index);
        connect(segment, &QAbstractButton::clicked, this, [this, tab] {
            setSelectedTab(selected_);
            if (changed_) {
                changed_(tab);
            }
        });
        segments_[index] = segment;
    }
    setFixedSize(stashDetailTabCount * segmentWidth, segmentHeight);
    setSelectedTab(StashDetailTab::stash);
}

void StashDetailTabControl::setSelectedTab(StashDetailTab tab) {
    selected_ = tab;
    for (int index = 0; index < stashDetailTabCount; ++index) {
        segments_[index]->setChecked(index == static_cast<int>(tab));
    }
}

void StashDetailTabControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    auto appearance = platform::widgetAppearance(*this);
    QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath capsule;
    capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    painter.fillPath(
        capsule, platform::resolvedQColor(TarvelloPalette::sectionBackgroundColor(), appearance));
    painter.strokePath(
        capsule, QPen(platform::resolvedQColor(TarvelloPalette::borderColor(), appearance), 1));
}

} // namespace tarvello
