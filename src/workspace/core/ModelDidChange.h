#pragma once

namespace tarvello {

// Posted on the default centre, no object and no user info, after the application, window or
// Space models changed.
inline constexpr const char* tarvelloModelDidChangeNotification = "TarvelloModelDidChange";

// Main thread. Every call of one main-queue turn adds up to one post on a later turn.
void scheduleModelDidChangeNotification();

} // namespace tarvello
