#include "settings/SettingsSectionBackgroundView.h"

#include "foundation/TarvelloPalette.h"
#include "settings/SettingsAppearance.h"

#include <QPainter>
#include <QPainterPath>

namespace tarvello {

SettingsSectionBackgroundView::SettingsSectionBackgroundView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Resolved while painting, so it always follows the view's appearance.
void SettingsSectionBackgroundView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(card, settingsColor(TarvelloPalette::settingsSectionFillColor(), *this));
}

} // namespace tarvello
