#pragma once

#include "clock/ClockDetailSnapshot.h"
#include "platform/core/Appearance.h"

// The clock panel's colours. Each is made once, on first use from any thread, and shared; the
// aliases are the very objects of the program's palette.
namespace tarvello::ClockDetailPalette {

using platform::DynamicColor;

const DynamicColor& chromeStroke();
const DynamicColor& cardFill();
const DynamicColor& sectionBackground();
const DynamicColor& cardStroke();
const DynamicColor& controlBorder();
const DynamicColor& primaryText();
const DynamicColor& secondaryText();
const DynamicColor& tertiaryText();
const DynamicColor& accent();
const DynamicColor& eventAccent();
const DynamicColor& reminderAccent();
const DynamicColor& today();
const DynamicColor& selectedDayFill();
const DynamicColor& selectedDayText();

// Events, reminders and notices each have their accent.
const DynamicColor& kindColor(ClockDetailSnapshot::PlanItem::Kind kind);

} // namespace tarvello::ClockDetailPalette
