#pragma once

namespace tarvello {

// Puts the catalog's bundle reading behind the shared application lookup, so the settings store
// learns the identifier a bundle declares. Display names, the workspace's installed applications
// and the Launcher's readable folders keep the lookup's file-name-only answers until their own
// subsystems provide them. The program calls this once at launch.
void installLauncherApplicationLookup();

} // namespace tarvello
