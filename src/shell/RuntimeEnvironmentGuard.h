#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tarvello {

// The two environments the program agrees to run in: the real user's own home, or an isolated
// demo runtime prepared before launch. Every reader looks at the process environment and
// arguments afresh and keeps no state.

// The names the run-scoped Launcher content folder must hold, in the order they are tested.
inline constexpr std::array<std::string_view, 9> demoLauncherContentFileNames{
    "Overview.png", "Feature Tour.png", "Desktop.png", "Performance.png", "Schedule.png",
    "Launcher.png", "Calculator.png",   "Stash.png",   "App Icon.png"};
inline constexpr std::array<std::string_view, 3> demoLauncherContentFolderNames{
    "Screenshots", "Web Assets", "Icon Exports"};
inline constexpr std::string_view demoLauncherContentFolderName = "LauncherDemoContent";

// None when the environment is safe, else why not. Runs once, before anything else starts.
std::optional<std::string> validateRuntimeEnvironment();

// The checks of the normal runtime against the given environment and real login home.
std::optional<std::string>
validateRuntimeHome(const std::map<std::string, std::string>& environment,
                    const std::string& realLoginHome);

bool isIsolatedDemoRuntime();

// The lower-case run token given both in the environment and once on the command line.
std::optional<std::string> demoRunToken();

// "<runtime root>/LauncherDemoContent/<token>", only inside a valid isolated runtime. Its
// existence is not tested.
std::optional<std::string> demoLauncherContentFolder();
std::optional<std::string> validateDemoLauncherContent();

// The item lies directly or deeper inside `folder`, no link is on its way, and it is a folder
// or a regular file as expected.
bool isSafeDemoItem(const std::string& item, const std::string& folder, bool expectsFolder);

// The home folder the password database records for the real user, ignoring HOME.
std::optional<std::string> realLoginHome();
using RealLoginHomeLookup = std::function<std::optional<std::string>()>;
// Replaces the lookup (tests); an empty one restores the password database. Returns the old.
RealLoginHomeLookup installRealLoginHomeLookup(RealLoginHomeLookup lookup);

} // namespace tarvello

namespace tarvello {

// Runs the guard; when it refuses, writes the one refusal line to standard error and returns
// true. The caller then ends the process before anything else starts.
bool refuseUnsafeRuntimeEnvironment();

} // namespace tarvello
