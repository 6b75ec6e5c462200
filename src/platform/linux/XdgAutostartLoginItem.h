#pragma once

#include "platform/desktop/LoginItemService.h"

#include <optional>
#include <string>

namespace tarvello::platform {

// The login item as the desktop's session starts it: the autostart entry
// "$XDG_CONFIG_HOME/autostart/co.morvane.Tarvello.desktop" that runs this executable. An
// entry that is hidden or runs anything else is not this program's. Never waits for approval.
class XdgAutostartLoginItem final : public LoginItemService {
public:
    static constexpr const char* entryFileName = "co.morvane.Tarvello.desktop";

    // None when the program's executable is unknown: then the item is notFound.
    explicit XdgAutostartLoginItem(std::optional<std::string> executablePath)
        : executablePath_(std::move(executablePath)) {}

    LoginItemStatus status() const override;
    // Writes the entry atomically, replacing one that runs something else.
    bool registerMainApplication() override;
    // Removes the entry when it is this program's; another program's entry stays.
    bool unregisterMainApplication() override;

    // The folder is read from the environment at every call.
    static std::string entryPath();
    // The Exec value for the executable: quoted, with the entry's escapes.
    static std::string execValue(const std::string& executablePath);

private:
    std::optional<std::string> executablePath_;
};

} // namespace tarvello::platform
