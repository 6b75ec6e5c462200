#pragma once

#include "platform/core/Appearance.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/TextLine.h"

#include <QSizeF>

#include <optional>
#include <string>

// Text rules shared by every badge-like label: the notification badge, the shortcut and
// letter badges and the hint labels. Main thread.
namespace tarvello {

// Trimmed; a single ASCII letter is upper-cased, anything else is left as it is.
std::string normalizedBadgeText(const std::string& text);
// A single ASCII letter: rounded semibold, half a point smaller (8 at least); digits only:
// bold with monospaced digits; anything else: rounded bold.
platform::FontSpec makeNotificationBadgeFont(const std::string& text, double pointSize);
platform::AttributedText makeBadgeAttributedString(const std::string& text,
                                                   const platform::FontSpec& font,
                                                   const platform::DynamicColor& color);
// 16 points high and at least as wide, growing with the text; 0 x 0 without text.
QSizeF notificationBadgeSize(const std::optional<std::string>& text);

// The monospaced-digit bold system font of 10 points the notification badge sets its text in.
platform::FontSpec notificationBadgeTextFont();

} // namespace tarvello
