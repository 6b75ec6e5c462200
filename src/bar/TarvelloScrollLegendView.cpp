#include "bar/TarvelloScrollLegendView.h"

#include "bar/model/ScrollLegendText.h"
#include "foundation/TarvelloPalette.h"
#include "foundation/TarvelloSettingsInterfaceStyle.h"
#include "foundation/TarvelloSettingsKeyboard.h"
#include "platform/core/ApplicationAppearance.h"
#include "platform/ui/AppearancePalettes.h"
#include "platform/ui/TextLine.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tarvello {

namespace {

constexpr double actionsMargin = 8;
// Qt measures in whole pixel sizes: a large one scaled down keeps fractional sizes exact.
constexpr int measuringPixelSize = 512;

platform::AttributedText attributed(const ScrollLegendRun& run, double actionSize) {
    using enum ScrollLegendTextRole;
    using platform::FontWeight;
    switch (run.role) {
    case statusKey:
        return {QString::fromStdString(run.text), platform::systemFont(11.5, FontWeight::bold),
                TarvelloPalette::primaryTextColor()};
    case statusDescription:
        return {QString::fromStdString(run.text), platform::systemFont(12),
                TarvelloPalette::secondaryTextColor()};
    case actionKey:
        return {QString::fromStdString(run.text),
                platform::systemFont(actionSize - 0.5, FontWeight::bold),
                TarvelloPalette::primaryTextColor()};
    case actionDescription:
        return {QString::fromStdString(run.text), platform::systemFont(actionSize),
                TarvelloPalette::secondaryTextColor()};
    case actionSeparator:
        break;
    }
    return {QString::fromStdString(run.text), platform::systemFont(actionSize),
            TarvelloPalette::tertiaryLabelColor()};
}

// One line of runs in their own styles, set side by side on one baseline.
class StyledLine {
public:
    StyledLine(const std::vector<ScrollLegendRun>& runs, double actionSize) {
        for (const auto& run : runs) {
            append(attributed(run, actionSize));
        }
    }

    double width() const { return width_; }
    double height() const { return ascent_ + descent_; }
    bool empty() const { return parts_.empty(); }

    // Cuts the end off with an ellipsis until the line fits `width`.
    void truncateTo(double width) {
        while (!parts_.empty() && width_ > width) {
            auto last = parts_.back().attributedText();
            double room = width - (width_ - parts_.back().typographicWidth());
            remove();
            auto font = platform::qFont(*last.font, measuringPixelSize);
            double scale = last.font->pointSize / measuringPixelSize;
            auto elided = QFontMetricsF(font).elidedText(last.text, Qt::ElideRight,
                                                         std::max(room, 0.0) / scale);
            if (!elided.isEmpty() && elided != QString(QChar(0x2026))) {
                last.text = elided;
                append(std::move(last));
                return;
            }
        }
    }

    // `topLeft` is the top of the line box at its left edge.
    void draw(QPainter& painter, QPointF topLeft) const {
        double x = topLeft.x();
        for (const auto& part : parts_) {
            part.draw(painter, {x, topLeft.y() + ascent_});
            x += part.typographicWidth();
        }
    }

private:
    void append(platform::AttributedText text) {
        QFontMetricsF metrics(platform::qFont(*text.font, measuringPixelSize));
        double scale = text.font->pointSize / measuringPixelSize;
        ascent_ = std::max(ascent_, metrics.ascent() * scale);
        descent_ = std::max(descent_, metrics.descent() * scale);
        parts_.emplace_back(std::move(text));
        width_ += parts_.back().typographicWidth();
    }
    void remove() {
        width_ -= parts_.back().typographicWidth();
        parts_.pop_back();
    }

    std::vector<platform::TextLine> parts_;
    double width_ = 0;
    double ascent_ = 0;
    double descent_ = 0;
};

} // namespace

TarvelloScrollLegendView::TarvelloScrollLegendView(QWidget* parent)
    : QWidget(parent), presentation_(HintPrompt{}) {
    setObjectName("scrollModeLegendView");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
}

void TarvelloScrollLegendView::setPresentation(Presentation presentation) {
    presentation_ = std::move(presentation);
    update();
}

void TarvelloScrollLegendView::setAlpha(double alpha) {
    alpha_ = std::clamp(alpha, 0.0, 1.0);
    update();
}

QSizeF TarvelloScrollLegendView::measureHintStatusText(HintDisplayRange range) {
    StyledLine line(
        hintStatusRuns(range, hintStatusMeasuringWidth, TarvelloSettings::hintModeStaysOpen()), 12);
    return line.empty() ? QSizeF() : QSizeF(line.width(), line.height());
}

void TarvelloScrollLegendView::paintEvent(QPaintEvent*) {
    lastTextFrame_ = {};
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(alpha_);
    platform::performAsCurrentDrawingAppearance(TarvelloSettings::resolvedAppearance(), [&] {
        if (const auto* prompt = std::get_if<HintPrompt>(&presentation_)) {
            drawHintStatus(painter, *prompt);
        } else {
            drawActions(painter, std::get<Actions>(presentation_));
        }
    });
}

void TarvelloScrollLegendView::drawHintStatus(QPainter& painter, const HintPrompt& prompt) {
    const auto& area = prompt.statusRect;
    if (!(area.width() > 0 && area.height() > 0)) {
        return;
    }
    StyledLine line(
        hintStatusRuns(prompt.displayRange, area.width(), TarvelloSettings::hintModeStaysOpen()),
        12);
    line.truncateTo(area.width());
    if (line.empty()) {
        return;
    }
    // Centred across the rectangle, from its top.
    QPointF origin(area.x() + (area.width() - line.width()) / 2, area.y());
    line.draw(painter, origin);
    lastTextFrame_ = {origin, QSizeF(line.width(), line.height())};
}

void TarvelloScrollLegendView::drawActions(QPainter& painter, const Actions& actions) {
    QRectF bounds(rect());
    painter.fillRect(bounds, platform::layerQColor(TarvelloPalette::scrollLegendBackgroundColor()));
    QPen hairline(platform::layerQColor(TarvelloPalette::scrollLegendHairlineColor()), 1);
    painter.setPen(hairline);
    painter.drawLine(QPointF(bounds.left(), bounds.top() + 0.5),
                     QPointF(bounds.right(), bounds.top() + 0.5));
    painter.drawLine(QPointF(bounds.left(), bounds.bottom() - 0.5),
                     QPointF(bounds.right(), bounds.bottom() - 0.5));

    double available = bounds.width() - 2 * actionsMargin;
    const auto& spacings = scrollLegendActionsSpacings();
    for (std::size_t index = 0; index < spacings.size(); ++index) {
        const auto& spacing = spacings[index];
        StyledLine line(scrollLegendActionRuns(actions.windowCommandLayer, spacing.separator),
                        spacing.fontSize);
        // The tightest spacing is drawn even when it does not fit.
        if (line.width() <= available || index + 1 == spacings.size()) {
            QPointF origin(std::max((bounds.width() - line.width()) / 2, actionsMargin),
                           (bounds.height() - line.height()) / 2);
            line.draw(painter, origin);
            lastTextFrame_ = {origin, QSizeF(line.width(), line.height())};
            lastActionsFontSize_ = spacing.fontSize;
            return;
        }
    }
}

void TarvelloScrollLegendView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        update();
    }
    QWidget::changeEvent(event);
}

} // namespace tarvello
