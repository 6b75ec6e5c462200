#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvello {

// A fresh run-scoped home for demo mode: its own root folder with the temporary and cache
// folders, and the Launcher's demo content named by a new run token. Nothing is shared between
// two preparations.
struct IsolatedDemoRuntime {
    std::string root;  // canonical
    std::string token; // lower-case UUID

    std::string launcherContentFolder() const;
    // What the program must find in its environment: the runtime variables and the token.
    std::map<std::string, std::string> environment() const;
    // Demo mode and the token once on the command line.
    std::vector<std::string> arguments() const;
};

// Writes one small real image, named after the demo file, at `path`.
using DemoImageWriter = std::function<bool(const std::string& path, std::string_view name)>;

// Makes a new root "tarvello-demo-XXXXXX" inside `temporaryFolder` with every item the runtime
// guard asks for. None, with what was made removed, when any step fails.
std::optional<IsolatedDemoRuntime> prepareIsolatedDemoRuntime(const std::string& temporaryFolder,
                                                              const DemoImageWriter& writeImage);

} // namespace tarvello
