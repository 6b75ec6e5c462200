#include "foundation/views/BadgeText.h"

#include <QString>

#include <algorithm>
#include <cmath>

namespace tarvello {

using platform::FontSpec;
using platform::FontWeight;

namespace {

QString trimmed(const std::string& text) {
    return QString::fromStdString(text).trimmed();
}

bool isSingleASCIILetter(const QString& text) {
    auto scalars = text.toUcs4();
    if (scalars.size() != 1) {
        return false;
    }
    auto scalar = scalars.front();
    return (scalar >= 'a' && scalar <= 'z') || (scalar >= 'A' && scalar <= 'Z');
}

bool isDigitsOnly(const QString& text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar character) {
        return character >= u'0' && character <= u'9';
    });
}

} // namespace

std::string normalizedBadgeText(const std::string& text) {
    auto result = trimmed(text);
    if (isSingleASCIILetter(result)) {
        result = result.toUpper();
    }
    return result.toStdString();
}

FontSpec makeNotificationBadgeFont(const std::string& text, double pointSize) {
    auto badge = trimmed(text);
    if (isSingleASCIILetter(badge)) {
        return platform::roundedSystemFont(std::max(pointSize - 0.5, 8.0), FontWeight::semibold);
    }
    if (isDigitsOnly(badge)) {
        return platform::monospacedDigitSystemFont(pointSize, FontWeight::bold);
    }
    return platform::roundedSystemFont(pointSize, FontWeight::bold);
}

platform::AttributedText makeBadgeAttributedString(const std::string& text, const FontSpec& font,
                                                   const platform::DynamicColor& color) {
    return {QString::fromStdString(text), font, color};
}

QSizeF notificationBadgeSize(const std::optional<std::string>& text) {
    auto badge = text ? trimmed(*text) : QString();
    if (badge.isEmpty()) {
        return {0, 0};
    }
    platform::TextLine line({badge, notificationBadgeTextFont(), {}});
    double width = std::ceil(std::ceil(line.typographicWidth()) + 10);
    return {std::max(width, 16.0), 16};
}

FontSpec notificationBadgeTextFont() {
    return platform::monospacedDigitSystemFont(10, FontWeight::bold);
}

} // namespace tarvello
