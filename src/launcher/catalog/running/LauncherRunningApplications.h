#pragma once

#include "launcher/catalog/LauncherFileServices.h"
#include "launcher/catalog/LauncherRunningApplication.h"
#include "platform/desktop/RunningApplication.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvello {

class Application;
class Window;

// The running applications as the Launcher lists them, from the application model. Main thread
// only: the model lives there; the catalog takes the list there and hands it on.

// Every tracked application that qualifies, in the model's order.
std::vector<LauncherRunningApplication> runningLauncherApplications();
// A bundled application in a folder the Launcher may read, or a bundleless Wine process.
std::optional<LauncherRunningApplication>
launcherRunningApplication(const Application& application,
                           const LauncherAccessibleFolders& folders);
// A Wine process with at least one real window and a known identity.
std::optional<LauncherRunningApplication> wineRunningApplication(const Application& application);

// The process's bundle; Steam's client and helper both under the installed Steam application.
std::optional<std::string> runningApplicationBundleURL(const platform::RunningApplication& running);
// Its name, else the bundle's file name; Steam's helper is named after the client.
std::string runningApplicationDisplayName(const platform::RunningApplication& running,
                                          const std::string& bundleURL);

// Hidden, no window, a window on a current Space, windows only on other Spaces; windows whose
// Spaces are unknown count as on the current one.
LauncherApplicationItem::RunningState launcherRunningState(const Application& application);
LauncherApplicationItem::RunningState
wineRunningState(const Application& application,
                 const std::vector<std::shared_ptr<Window>>& windows);
// The first non-blank title in window order, else the process's name, else "Wine".
std::string wineDisplayName(const Application& application,
                            std::vector<std::shared_ptr<Window>> windows);
bool isWineWindowOrderedBefore(const Window& left, const Window& right,
                               const Application& application);

// The Wine process an identity names, while it is still that process; any thread.
platform::RunningApplicationPtr
runningApplicationForIdentity(const LauncherRuntimeProcessIdentity& identity);

} // namespace tarvello
