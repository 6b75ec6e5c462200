#pragma once

#include "foundation/TarvelloItemNavigationShortcut.h"
#include "foundation/TarvelloModifierKey.h"

#include <optional>
#include <string>

namespace tarvello::platform {
class InputSources;
}

// Settings the keyboard input reads, several of them on its event-tap thread.
namespace tarvello::TarvelloSettings {

// Missing or unknown: `leftOrRightOption` and `rightCommand`. Not checked against what each
// trigger accepts; the settings window and the import do that before writing.
TarvelloModifierKey badgeTriggerModifierKey();
TarvelloModifierKey launcherTriggerModifierKey();

// The stored pair of codes with their names ("Key <code>" for a missing name); the default
// shortcut whole when either code is missing, not a whole number, or outside 0...65535.
TarvelloItemNavigationShortcut itemNavigationShortcut();
// Writes the four keys; no notification.
void setItemNavigationShortcut(const TarvelloItemNavigationShortcut& shortcut);

bool isAutomaticScrollEntryEnabled();
// Writes every time but posts only on a change.
void setAutomaticScrollEntryEnabled(bool enabled);

bool isHintModeEnabled();
bool hintModeStaysOpen();

// The input source the Launcher's search field switches to; none when not chosen.
std::optional<std::string> launcherSearchInputSourceIdentifier();
// Stored trimmed; none or blank text removes the choice.
void setLauncherSearchInputSourceIdentifier(const std::optional<std::string>& identifier);
// The search fields (the Launcher's, element search's) type with the source last used for
// searching: selects the stored one in `context` unless it is selected already, and forgets
// one the context no longer lists.
void applyLauncherSearchInputSource(platform::InputSources& context);
// Remembers the source selected in `context`, when it names one.
void saveLauncherSearchInputSource(platform::InputSources& context);

} // namespace tarvello::TarvelloSettings
