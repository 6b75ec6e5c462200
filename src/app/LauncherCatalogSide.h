#pragma once

namespace tarvello {

// Gives the shared Launcher catalog its usage pruning and demo content. Call before its first
// use.
void installLauncherCatalog();

} // namespace tarvello
