#include "bar/TarvelloShortcutBadgeView.h"

#include "foundation/TarvelloSettingsInterfaceStyle.h"
#include "foundation/views/InvertedBadgeDrawing.h"
#include "platform/core/ApplicationAppearance.h"
#include "platform/text/Trimming.h"

#include <QEvent>
#include <QPainter>

namespace tarvello {

namespace {

constexpr double textPointSize = 11;

} // namespace

TarvelloShortcutBadgeView::TarvelloShortcutBadgeView(QWidget* parent) : QWidget(parent) {
    setObjectName("TarvelloBadgeLabel");
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAutoFillBackground(false);
    setGeometry(0, 0, static_cast<int>(side), static_cast<int>(side));
    hide();
}

void TarvelloShortcutBadgeView::setBadgeText(const std::optional<std::string>& text) {
    std::optional<std::string> trimmed;
    if (text) {
        if (auto value = platform::trimmingWhitespaceAndNewlines(*text); !value.empty()) {
            trimmed = std::move(value);
        }
    }
    if (trimmed == textStorage_) {
        return;
    }
    textStorage_ = std::move(trimmed);
    setHidden(!textStorage_);
    ++redrawRequests_;
    update();
}

void TarvelloShortcutBadgeView::paintEvent(QPaintEvent*) {
    if (!textStorage_) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    platform::performAsCurrentDrawingAppearance(TarvelloSettings::resolvedAppearance(), [&] {
        drawInvertedBadge(painter, QRectF(rect()), *textStorage_, textPointSize);
    });
}

void TarvelloShortcutBadgeView::changeEvent(QEvent* event) {
    // A new palette is how a window's appearance reaches its views.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        update();
    }
    QWidget::changeEvent(event);
}

} // namespace tarvello
