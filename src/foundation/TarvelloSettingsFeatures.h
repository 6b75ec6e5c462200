#pragma once

#include "foundation/TarvelloClockDisplayMode.h"

#include <string_view>

// The settings store: static accessors over the standard user-defaults domain. Readers never
// fail (a missing or unreadable value reads as the key's default) and may run on any thread;
// setters post their notification after the write, synchronously, on the caller's thread.
namespace tarvello::TarvelloSettings {

// The domain's boolean reading of whatever is stored; only a missing key gives `defaultValue`.
bool boolForKey(std::string_view key, bool defaultValue);

// The optional bar items: always on in demo mode.
bool isPerformanceMonitorEnabled();
bool isClockEnabled();
bool isStashEnabled();
// Writes every time but posts only on a change; nothing in demo mode.
void setStashEnabled(bool enabled);

// Always digital in demo mode, where the setter does nothing.
TarvelloClockDisplayMode clockDisplayMode();
void setClockDisplayMode(TarvelloClockDisplayMode mode);

bool isDiagnosticsReportingEnabled();

} // namespace tarvello::TarvelloSettings
