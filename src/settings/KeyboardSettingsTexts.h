#pragma once

#include <string_view>

// The Keyboard tab's longer texts.
namespace tarvello::KeyboardSettingsTexts {

inline constexpr std::string_view hintModeToolTip =
    "Experimental keyboard layer on the single-tap ⌥ badge. Every fresh workspace "
    "keyboard-layer entry starts with element hints. Scroll is entered separately through "
    "automatic discovery or ⌃I and is shown by an appearance-adaptive vertical-scroll glyph "
    "in the bar: Light uses a black body with a white outline, while Dark uses a white body "
    "with a black outline. An accepted non-repeat Scroll or Window operation shows the same "
    "glyph close to the horizontally aligned pointer. Unshifted w enters the Window command "
    "layer and adds a matching theme-adaptive marker to the bar glyph and any pointer copy "
    "that is still visible; Escape removes the marker and returns to Scroll. The bar glyph "
    "appears immediately and persists with the layer. It is clickable: click it to exit the "
    "entire Scroll/Window session. Pointer movement hides its command-triggered copy "
    "immediately, and leaving the pointer still never restores it; only the next accepted "
    "non-repeat operation shows it again. Neither glyph has a surrounding background or "
    "border, and the pointer copy neither opens nor replaces the separate ? detailed guide. "
    "In Dock Launcher Only, an active Scroll or Window layer appears in the system tray. The "
    "inactive item remains visible only while Auto-enter is enabled. Unshifted f returns to "
    "hints; Space passes through to the target app and exits Hint, while it keeps the "
    "active layer unchanged inside Scroll/Window. Uses Tarvello's Accessibility permission. "
    "Off by default.";

inline constexpr std::string_view automaticScrollEntryToolTip =
    "Experimental. Automatically scans eligible non-text contexts and starts the shared "
    "Scroll layer. Scroll immediately shows an appearance-adaptive vertical-scroll glyph in "
    "the bar: Light uses a black body with a white outline, while Dark uses a white body "
    "with a black outline. An accepted non-repeat Scroll or Window operation shows the same "
    "glyph close to the horizontally aligned pointer. Bare w enters its nested Window "
    "command layer and adds a matching theme-adaptive marker to the bar glyph and any "
    "pointer copy that is still visible; Escape removes the marker and returns to Scroll. "
    "The bar glyph is clickable: click it to exit the entire Scroll/Window session. "
    "Unshifted f opens hints from either command layer, while Space passes through to the "
    "target app. Direct window commands never run from Scroll. Pointer movement hides its "
    "command-triggered copy immediately, and leaving the pointer still never restores it; "
    "only the next accepted non-repeat operation shows it again. Neither glyph has a "
    "surrounding background or border. Rebuilt or edge-revealed bars restore the current "
    "layer, and ? is only the separate detailed guide. In Dock Launcher Only, enabling "
    "Auto-enter keeps a dimmed Scroll/Window status item in the system tray while inactive; it "
    "switches to the current layer while active. Turning Auto-enter off removes the "
    "inactive item, while explicit ⌃I still shows it for an active session. There is no "
    "persistent target outline or text prompt; pressing unshifted s to successfully move to "
    "the next scroll area briefly outlines the new target. Once active, it keeps using the "
    "selected Scroll target without rechecking dynamic page content. ⌃I always rescans the "
    "current window and enters Scroll; ⌃Z pauses automatic entry for this run and exits the "
    "current session. Uses Tarvello's Accessibility permission. Off by default.";

inline constexpr std::string_view excludedApplicationsHint =
    "When an excluded app is frontmost, Tarvello’s modifier triggers, keyboard navigation, "
    "and Scroll/Window entry are disabled.";

inline constexpr std::string_view excludedApplicationsHintToolTip =
    "While an excluded app is frontmost, Badge Trigger, Launcher Trigger, Badge + Space, "
    "Item Navigation, Launcher badge keys, Keyboard Hints, Element Search, automatic Scroll "
    "entry, and explicit ⌃I are disabled; their original input stays with the desktop or the app. "
    "⌃Z can still pause or exit Scroll when applicable. Dock and Bar clicks and normal "
    "Launcher input remain available.";

} // namespace tarvello::KeyboardSettingsTexts
