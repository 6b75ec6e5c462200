#include "bar/search/ElementSearchChip.h"

#include "foundation/TarvelloPalette.h"
#include "foundation/TarvelloSettingsInterfaceStyle.h"
#include "keyboard/layers/HintLabelLayout.h"
#include "platform/core/ApplicationAppearance.h"
#include "platform/ui/AppearancePalettes.h"
#include "platform/ui/SymbolImage.h"
#include "platform/ui/TextLine.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tarvello {

namespace {

constexpr double cornerRadius = 6;
constexpr double glyphPointSize = 11;
// Qt measures in whole pixel sizes: a large one scaled down keeps 12.5 points exact.
constexpr int measuringPixelSize = 512;

platform::FontSpec labelFont() {
    return platform::systemFont(12.5, platform::FontWeight::medium);
}

double textWidth(const QString& text) {
    return platform::TextLine({text, labelFont(), {}}).typographicWidth();
}

QString elided(const QString& text, double width) {
    auto font = labelFont();
    double scale = font.pointSize / measuringPixelSize;
    return QFontMetricsF(platform::qFont(font, measuringPixelSize))
        .elidedText(text, Qt::ElideRight, std::max(width, 0.0) / scale);
}

} // namespace

ElementSearchChip::ElementSearchChip(QWidget* parent)
    : PassivePanelButton(parent), accentColor_(TarvelloPalette::invertedBadgeFillColor()) {
    setAutoFillBackground(false);
    setFixedHeight(static_cast<int>(chipHeight));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (onClick) {
            onClick();
        }
    });
}

void ElementSearchChip::configure(const std::string& text, const std::string& role) {
    text_ = text;
    setToolTip(QString::fromStdString(text));
    // The text is painted: a screen reader reads the chip by this name.
    setAccessibleName(QString::fromStdString(text));
    auto style = HintControlAppearance::forRole(role);
    symbolName_ = style.symbolName;
    accentColor_ = hintControlFillColor(style.fill);
    updateGeometry();
    update();
}

void ElementSearchChip::setSelected(bool selected) {
    if (isSelected_ != selected) {
        isSelected_ = selected;
        update();
    }
}

QColor ElementSearchChip::fillColor(platform::Appearance appearance) const {
    return platform::resolvedQColor(isSelected_ ? TarvelloPalette::invertedBadgeFillColor()
                                                : TarvelloPalette::sectionBackgroundColor(),
                                    appearance);
}

QColor ElementSearchChip::labelColor(platform::Appearance appearance) const {
    return platform::resolvedQColor(isSelected_ ? TarvelloPalette::invertedBadgeTextColor()
                                                : TarvelloPalette::primaryTextColor(),
                                    appearance);
}

QColor ElementSearchChip::glyphTint(platform::Appearance appearance) const {
    return platform::resolvedQColor(
        isSelected_ ? TarvelloPalette::invertedBadgeTextColor() : accentColor_, appearance);
}

QSize ElementSearchChip::sizeHint() const {
    double width = labelX() + std::ceil(textWidth(QString::fromStdString(text_))) + labelTrailing;
    return {static_cast<int>(std::min(width, maximumWidth)), static_cast<int>(chipHeight)};
}

void ElementSearchChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    auto appearance = TarvelloSettings::resolvedAppearance();
    QPainterPath chip;
    chip.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(chip, fillColor(appearance));
    if (symbolName_) {
        if (auto symbol = platform::SymbolImage::named(*symbolName_, glyphPointSize,
                                                       platform::FontWeight::semibold)) {
            QRectF glyph(glyphLeading, (height() - glyphHeight) / 2, glyphWidth(), glyphHeight);
            symbol->draw(painter, glyph, glyphTint(appearance));
        }
    }
    double room = width() - labelX() - labelTrailing;
    auto shown = elided(QString::fromStdString(text_), room);
    platform::performAsCurrentDrawingAppearance(appearance, [&] {
        auto color = labelColor(appearance);
        platform::RGBAColor rgba{color.redF(), color.greenF(), color.blueF(), color.alphaF()};
        platform::TextLine line({shown, labelFont(), platform::DynamicColor::fixed(rgba)});
        QFontMetricsF metrics(platform::qFont(labelFont(), measuringPixelSize));
        double scale = labelFont().pointSize / measuringPixelSize;
        double baseline = (height() - (metrics.ascent() + metrics.descent()) * scale) / 2 +
                          metrics.ascent() * scale;
        line.draw(painter, {labelX(), baseline});
    });
}

void ElementSearchChip::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        update();
    }
    PassivePanelButton::changeEvent(event);
}

} // namespace tarvello
