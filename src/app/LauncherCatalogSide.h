#pragma once

namespace tarvello {

// Gives the shared Launcher catalog its usage pruning and demo content, and outside demo mode
// the application index its desktop-entry source. Main thread, after the application object
// exists and before either is first used.
void installLauncherCatalog();

} // namespace tarvello
