#include "keyboard/layers/views/HintLabelView.h"

#include "keyboard/layers/views/PanelSurface.h"

#include "keyboard/HintTrace.h"

#include "foundation/TarvelloPalette.h"
#include "foundation/TarvelloSettingsInterfaceStyle.h"
#include "foundation/views/BadgeText.h"
#include "foundation/views/BadgeTextDrawing.h"
#include "foundation/views/Capsule.h"
#include "platform/core/ApplicationAppearance.h"
#include "platform/ui/AppearancePalettes.h"
#include "platform/ui/SymbolImage.h"
#include "platform/ui/TextLine.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <QPixmap>

#include <algorithm>
#include <map>
#include <tuple>

namespace tarvello {

namespace {

constexpr double dimmedAlpha = 0.35;
constexpr double pillFontSize = 12;

QColor fillColor(HintControlAppearance::Fill fill) {
    return platform::layerQColor(hintControlFillColor(fill));
}

std::string uppercased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

platform::TextLine labelLine(const std::string& text, const platform::DynamicColor& color) {
    return platform::TextLine(
        makeBadgeAttributedString(text, makeNotificationBadgeFont(text, hintLabelFontSize), color));
}

platform::DynamicColor dimmed(const platform::DynamicColor& color) {
    auto fade = [](platform::RGBAColor rgba) {
        rgba.alpha *= dimmedAlpha;
        return rgba;
    };
    return TarvelloPalette::makeDynamicColor(fade(color.dark), fade(color.light));
}

platform::TextLine pillLine(const std::string& text) {
    return platform::TextLine({QString::fromStdString(text),
                               platform::systemFont(pillFontSize, platform::FontWeight::medium),
                               TarvelloPalette::invertedBadgeTextColor()});
}

template <class Draw>
void paintUnderAppearance(QWidget& widget, Draw&& draw) {
    QPainter painter(&widget);
    painter.setRenderHint(QPainter::Antialiasing);
    platform::performAsCurrentDrawingAppearance(TarvelloSettings::resolvedAppearance(),
                                                [&] { draw(painter); });
}

} // namespace

HintLabelView::HintLabelView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void HintLabelView::configure(const std::string& label, const HintControlAppearance& appearance) {
    label_ = uppercased(label);
    appearance_ = appearance;
    typedPrefixLength_ = 0;
    // Painted text is invisible to a screen reader: the label is its name.
    setAccessibleName(QString::fromStdString(label_));
    update();
}

void HintLabelView::setTypedPrefixLength(int length) {
    const int kept = std::max(0, std::min(static_cast<int>(label_.size()), length));
    if (kept != typedPrefixLength_) {
        typedPrefixLength_ = kept;
        update();
    }
}

double HintLabelView::textWidth(const std::string& label) {
    // The same few hundred two-letter texts at every show.
    static std::map<std::string, double> measured;
    auto text = uppercased(label);
    if (auto found = measured.find(text); found != measured.end()) {
        return found->second;
    }
    if (measured.size() >= drawnLabelLookLimit) {
        measured.clear();
    }
    const double width =
        labelLine(text, TarvelloPalette::invertedBadgeTextColor()).typographicWidth();
    measured.emplace(std::move(text), width);
    return width;
}

void HintLabelView::drawLabel(QPainter& painter) const {
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(bounds, 4, 4);
    painter.fillPath(path, fillColor(appearance_.fill));

    const auto& textColor = TarvelloPalette::invertedBadgeTextColor();
    const auto prefix = label_.substr(0, static_cast<std::size_t>(typedPrefixLength_));
    const auto rest = label_.substr(prefix.size());
    const auto prefixLine = labelLine(prefix, dimmed(textColor));
    const auto restLine = labelLine(rest, textColor);
    const double textWidth = prefixLine.typographicWidth() + restLine.typographicWidth();
    const double glyph = appearance_.symbolName ? hintLabelGlyphAdvance : 0;
    const QRectF area(rect());
    double x = area.center().x() - (textWidth + glyph) / 2;
    if (appearance_.symbolName) {
        if (auto symbol = platform::SymbolImage::named(*appearance_.symbolName, hintLabelFontSize,
                                                       platform::FontWeight::semibold)) {
            symbol->draw(painter, QRectF(x, area.center().y() - 6, 12, 12),
                         platform::layerQColor(textColor));
        }
        x += glyph;
    }
    const auto& measured = restLine.capHeight() > 0 ? restLine : prefixLine;
    const double baseline = area.center().y() + measured.capHeight() / 2;
    prefixLine.draw(painter, QPointF(x, baseline));
    restLine.draw(painter, QPointF(x + prefixLine.typographicWidth(), baseline));
}

void HintLabelView::paintEvent(QPaintEvent*) {
    if (label_.empty() || width() <= 0 || height() <= 0) {
        return;
    }
    hintTracePaint();
    // Labels repeat from tap to tap, hundreds at once over a large window: each look is drawn
    // once and then only copied.
    const auto appearance = TarvelloSettings::resolvedAppearance();
    const LabelLook look{label_,
                         typedPrefixLength_,
                         static_cast<int>(appearance_.fill),
                         appearance_.symbolName.value_or(""),
                         width(),
                         height(),
                         devicePixelRatioF(),
                         static_cast<int>(appearance)};
    static std::map<LabelLook, QPixmap> drawn;
    auto found = drawn.find(look);
    if (found == drawn.end()) {
        if (drawn.size() >= drawnLabelLookLimit) {
            drawn.clear();
        }
        QPixmap pixmap(size() * look.pixelRatio);
        pixmap.setDevicePixelRatio(look.pixelRatio);
        pixmap.fill(Qt::transparent);
        QPainter onPixmap(&pixmap);
        onPixmap.setRenderHint(QPainter::Antialiasing);
        platform::performAsCurrentDrawingAppearance(appearance, [&] { drawLabel(onPixmap); });
        onPixmap.end();
        found = drawn.emplace(look, std::move(pixmap)).first;
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, found->second);
}

void HintLabelView::changeEvent(QEvent* event) {
    redrawOnAppearanceChange(*this, *event);
    QWidget::changeEvent(event);
}

HintDisplayRangeStatusView::HintDisplayRangeStatusView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void HintDisplayRangeStatusView::setText(const std::string& text) {
    if (text != text_) {
        text_ = text;
        update();
    }
}

double HintDisplayRangeStatusView::textWidth(const std::string& text) {
    return pillLine(text).typographicWidth();
}

void HintDisplayRangeStatusView::paintEvent(QPaintEvent*) {
    if (text_.empty()) {
        return;
    }
    paintUnderAppearance(*this, [&](QPainter& painter) {
        const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        drawCapsule(painter, bounds,
                    platform::layerQColor(TarvelloPalette::invertedBadgeFillColor()));
        auto line = pillLine(text_);
        drawBadgeTextCentered(&painter, line.attributedText(), bounds);
    });
}

void HintDisplayRangeStatusView::changeEvent(QEvent* event) {
    redrawOnAppearanceChange(*this, *event);
    QWidget::changeEvent(event);
}

} // namespace tarvello
