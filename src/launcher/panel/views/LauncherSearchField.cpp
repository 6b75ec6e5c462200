#include "launcher/panel/views/LauncherSearchField.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>

namespace tarvello {

double LauncherCenteredSearchFieldCell::textHeight(const QFont& font, const QString& text) {
    const QString sample = text.isEmpty() ? QStringLiteral("Ag") : text;
    return std::ceil(QFontMetricsF(font).size(Qt::TextSingleLine, sample).height());
}

QRectF LauncherCenteredSearchFieldCell::centeredTextFrame(const QRectF& base, double textHeight) {
    const double inset = std::max(std::floor((base.height() - textHeight) / 2), 0.0);
    return {base.x(), base.y() + inset + 0.5, base.width(), base.height() - 2 * inset};
}

LauncherSearchField::LauncherSearchField(QWidget* parent) : QLineEdit(parent) {
    // A click focuses the field itself, after the hook has run.
    setFocusPolicy(Qt::TabFocus);
    setFrame(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    connect(this, &QLineEdit::textChanged, this, [this] { centreText(); });
}

QRectF LauncherSearchField::textFrame() const {
    return LauncherCenteredSearchFieldCell::centeredTextFrame(
        QRectF(rect()), LauncherCenteredSearchFieldCell::textHeight(font(), text()));
}

void LauncherSearchField::mousePressEvent(QMouseEvent* event) {
    if (onMouseDown) {
        onMouseDown();
    }
    if (event->button() == Qt::LeftButton && !hasFocus()) {
        setFocus(Qt::MouseFocusReason);
    }
    QLineEdit::mousePressEvent(event);
}

void LauncherSearchField::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    centreText();
}

void LauncherSearchField::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        centreText();
    }
}

// The line edit centres its line itself; the margins carry the frame's half-point drop.
void LauncherSearchField::centreText() {
    const QRectF frame = textFrame();
    const int top = static_cast<int>(std::round(frame.top()));
    const int bottom = static_cast<int>(std::round(height() - frame.bottom()));
    setTextMargins(0, std::max(top, 0), 0, std::max(bottom, 0));
}
} // namespace tarvello
