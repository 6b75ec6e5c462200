#include "bar/TarvelloShortcutBadgeView.h"

#include "foundation/TarvelloPalette.h"
#include "foundation/TarvelloSettingsInterfaceStyle.h"
#include "foundation/views/BadgeText.h"
#include "foundation/views/BadgeTextDrawing.h"
#include "platform/core/ApplicationAppearance.h"
#include "platform/text/Trimming.h"
#include "platform/ui/AppearancePalettes.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cctype>

namespace tarvello {

namespace {

constexpr double capsuleInset = 0.5;
constexpr double textPointSize = 11;

bool hasLetter(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](unsigned char c) {
        // Anything beyond ASCII is a letter of some script rather than a digit.
        return c >= 0x80 || std::isalpha(c);
    });
}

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
    platform::performAsCurrentDrawingAppearance(TarvelloSettings::resolvedAppearance(),
                                                [&] { drawBadge(painter); });
}

void TarvelloShortcutBadgeView::drawBadge(QPainter& painter) const {
    QRectF capsule =
        QRectF(rect()).adjusted(capsuleInset, capsuleInset, -capsuleInset, -capsuleInset);
    QPainterPath path;
    path.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    painter.fillPath(path, platform::layerQColor(TarvelloPalette::invertedBadgeFillColor()));
    auto shown = normalizedBadgeText(*textStorage_);
    if (shown.empty() || capsule.width() <= 0 || capsule.height() <= 0) {
        return;
    }
    auto text = makeBadgeAttributedString(shown, makeNotificationBadgeFont(shown, textPointSize),
                                          TarvelloPalette::invertedBadgeTextColor());
    // Letters sit best on their ink, digits on their metrics.
    if (hasLetter(shown)) {
        drawBadgeTextOpticallyCentered(&painter, text, capsule);
    } else {
        drawBadgeTextCentered(&painter, text, capsule);
    }
}

void TarvelloShortcutBadgeView::changeEvent(QEvent* event) {
    // A new palette is how a window's appearance reaches its views.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        update();
    }
    QWidget::changeEvent(event);
}

} // namespace tarvello
