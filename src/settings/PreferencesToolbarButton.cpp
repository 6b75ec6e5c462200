#include "settings/PreferencesToolbarButton.h"

#include "foundation/TarvelloPalette.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/SymbolImage.h"
#include "settings/SettingsAppearance.h"

#include <QPainter>
#include <QPainterPath>

namespace tarvello {

namespace {

constexpr double symbolPointSize = 18;

} // namespace

PreferencesToolbarButton::PreferencesToolbarButton(std::string label, std::string symbolName,
                                                   QWidget* parent)
    : QAbstractButton(parent), symbolName_(std::move(symbolName)) {
    setText(QString::fromStdString(label));
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
    setFont(platform::qFont(platform::systemFont(11)));
    setFixedSize(width, height);
    setAccessibleName(text());
}

void PreferencesToolbarButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isChecked() || isDown()) {
        QPainterPath fill;
        fill.addRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 7, 7);
        painter.fillPath(fill, settingsColor(TarvelloPalette::softFillColor(), *this));
    }
    auto tint = settingsColor(isChecked() ? TarvelloPalette::controlAccentColor()
                                          : TarvelloPalette::secondaryLabelColor(),
                              *this);
    if (auto symbol = platform::SymbolImage::named(symbolName_, symbolPointSize)) {
        auto side = symbolPointSize * 1.2;
        symbol->draw(painter, QRectF((width - side) / 2, 4, side, side), tint);
    }
    painter.setPen(isChecked() ? tint : settingsColor(TarvelloPalette::labelColor(), *this));
    painter.setFont(font());
    painter.drawText(QRectF(0, 30, width, 16), Qt::AlignHCenter | Qt::AlignTop, text());
}

} // namespace tarvello
