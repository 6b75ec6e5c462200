#include "performance/views/PerformanceProcessRowView.h"

#include "foundation/views/LineMetrics.h"
#include "foundation/views/TarvelloLabel.h"
#include "performance/sampling/PerformanceSnapshot.h"
#include "performance/views/PerformanceCardAppearance.h"
#include "performance/views/PerformanceListColumns.h"
#include "performance/views/PerformancePalette.h"
#include "performance/views/PerformanceProcessIconCache.h"
#include "performance/views/PerformanceProcessRowTexts.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace tarvello {

namespace {

namespace Palette = PerformancePalette;
using platform::FontWeight;

constexpr double processIdentifierWidth = 64;
constexpr double kindWidth = 44;
constexpr double secondaryColumnWidth = 72;

// The process's icon, its corners rounded.
class ProcessIconView final : public QWidget {
public:
    ProcessIconView(QIcon icon, QWidget* parent) : QWidget(parent), icon_(std::move(icon)) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 4, 4);
        painter.setClipPath(clip);
        icon_.paint(&painter, rect());
    }

private:
    QIcon icon_;
};

TarvelloLabel* makeColumnLabel(const std::string& text, platform::FontSpec font,
                               const platform::DynamicColor& color, QWidget* parent) {
    auto* label = makeTarvelloLabel(QString::fromStdString(text), font, color, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setHorizontalCompressionResistance(TarvelloLabel::requiredPriority);
    return label;
}

std::vector<TarvelloLabel*> makeProcessValueColumn(const PerformanceProcessColumnTexts& texts,
                                                   const platform::DynamicColor& color,
                                                   QWidget* parent) {
    std::vector<TarvelloLabel*> column{makeColumnLabel(
        texts.main, platform::monospacedDigitSystemFont(11, FontWeight::semibold), color, parent)};
    if (!texts.secondLine.empty()) {
        column.push_back(makeColumnLabel(texts.secondLine, platform::monospacedDigitSystemFont(9),
                                         Palette::performanceTertiaryLabelColor(), parent));
    }
    return column;
}

// Centres `widget` vertically in a row of `height`, at x with width.
void place(QWidget& widget, double x, double width, double height, double ownHeight) {
    setListFrame(widget, x, (height - ownHeight) / 2, width, ownHeight);
}

void placeColumn(const std::vector<TarvelloLabel*>& column, double x, double width,
                 double rowHeight) {
    double total = 0;
    for (auto* label : column) {
        total += listLineHeight(*label);
    }
    auto y = (rowHeight - total) / 2;
    for (auto* label : column) {
        label->setGeometry(QRectF(x, y, width, listLineHeight(*label)).toRect());
        y += listLineHeight(*label);
    }
}

} // namespace

PerformanceProcessRowView::PerformanceProcessRowView(QWidget* parent)
    : PerformanceInsetRoundedView(parent) {
    setCornerRadius(10);
    setStrokeInset(1);
    applyPerformanceRowAppearance(*this);
}

void PerformanceProcessRowView::configure(const PerformanceProcessSnapshot& process,
                                          PerformanceProcessMetricStyle style) {
    auto look = processStyleLook(style);
    primaryColumnWidth_ = look.primaryColumnWidth;
    setFixedHeight(static_cast<int>(look.rowHeight));

    iconView_ =
        new ProcessIconView(PerformanceProcessIconCache::shared().icon(process, iconSize), this);
    nameLabel_ = makeTarvelloLabel(QString::fromStdString(process.name),
                                   platform::systemFont(11, FontWeight::medium),
                                   Palette::performanceLabelColor(), this);
    processIdentifierLabel_ = makeColumnLabel(std::to_string(process.processIdentifier),
                                              platform::monospacedDigitSystemFont(10),
                                              Palette::performanceTertiaryLabelColor(), this);
    kindLabel_ = makeTarvelloLabel(QString::fromUtf8(processKindText(process.kind).data()),
                                   platform::systemFont(10, FontWeight::medium),
                                   Palette::performanceSecondaryLabelColor(), this);
    kindLabel_->setHorizontalCompressionResistance(TarvelloLabel::requiredPriority);
    primaryColumn_ =
        makeProcessValueColumn(processPrimaryColumnTexts(process, style), look.primaryColor, this);
    secondaryColumn_ = makeProcessValueColumn(processSecondaryColumnTexts(process, style),
                                              look.secondaryColor, this);
}

void PerformanceProcessRowView::refreshAppearance() {
    applyPerformanceRowAppearance(*this);
    update();
}

void PerformanceProcessRowView::resizeEvent(QResizeEvent* event) {
    PerformanceInsetRoundedView::resizeEvent(event);
    if (!nameLabel_) {
        return;
    }
    auto width = static_cast<double>(this->width());
    auto height = static_cast<double>(this->height());
    auto secondaryX = width - 10 - secondaryColumnWidth;
    auto primaryX = secondaryX - 8 - primaryColumnWidth_;
    auto kindX = primaryX - 12 - kindWidth;
    auto identifierX = kindX - 10 - processIdentifierWidth;
    auto nameX = 10 + iconSize + 8;
    place(*iconView_, 10, iconSize, height, iconSize);
    place(*nameLabel_, nameX, identifierX - 12 - nameX, height, listLineHeight(*nameLabel_));
    place(*processIdentifierLabel_, identifierX, processIdentifierWidth, height,
          listLineHeight(*processIdentifierLabel_));
    place(*kindLabel_, kindX, kindWidth, height, listLineHeight(*kindLabel_));
    placeColumn(primaryColumn_, primaryX, primaryColumnWidth_, height);
    placeColumn(secondaryColumn_, secondaryX, secondaryColumnWidth, height);
}

} // namespace tarvello
