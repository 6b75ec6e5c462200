#pragma once

namespace tarvello {

// The grid every settings page is laid out on: the page's margin around its cards, a card's
// inset from its edge to its content, and the space between a card's rows.
inline constexpr int settingsPageMargin = 24;
inline constexpr int settingsCardInset = 12;
inline constexpr int settingsCardPadding = 10;

} // namespace tarvello
