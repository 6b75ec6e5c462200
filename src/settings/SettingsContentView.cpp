#include "settings/SettingsContentView.h"

#include "foundation/TarvelloPalette.h"
#include "foundation/TarvelloSettingsInterfaceStyle.h"
#include "platform/ui/AppearancePalettes.h"

#include <QApplication>
#include <QPainter>

namespace tarvello {

SettingsContentView::SettingsContentView(QSize size, QWidget* parent) : QWidget(parent) {
    resize(size);
}

void SettingsContentView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), platform::toQColor(TarvelloSettings::resolvedCGColor(
                                 TarvelloPalette::windowBackgroundColor())));
}

void SettingsContentView::mousePressEvent(QMouseEvent* event) {
    if (auto* focused = QApplication::focusWidget(); focused && focused->window() == window()) {
        focused->clearFocus();
    }
    QWidget::mousePressEvent(event);
}

void SettingsContentView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (layoutSubviews) {
        layoutSubviews();
    }
}

} // namespace tarvello
