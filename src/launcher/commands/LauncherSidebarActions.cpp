#include "launcher/commands/LauncherSidebarActions.h"

#include <array>
#include <utility>

namespace tarvello {

namespace {

using Application = LauncherSidebarApplicationAction;
using File = LauncherSidebarFileAction;

constexpr std::array<std::pair<Application, std::string_view>, 4> applicationActions{{
    {Application::open, "open"},
    {Application::revealInFinder, "revealInFinder"},
    {Application::toggleVisibility, "toggleVisibility"},
    {Application::quit, "quit"},
}};

constexpr std::array<std::pair<File, std::string_view>, 8> fileActions{{
    {File::open, "open"},
    {File::openInTerminal, "openInTerminal"},
    {File::openInEditor, "openInEditor"},
    {File::revealInFinder, "revealInFinder"},
    {File::quickLook, "quickLook"},
    {File::showInfo, "showInfo"},
    {File::copyItem, "copyItem"},
    {File::copyPath, "copyPath"},
}};

template <class Action, std::size_t count>
std::string_view nameOf(const std::array<std::pair<Action, std::string_view>, count>& table,
                        Action action) {
    for (const auto& [value, name] : table) {
        if (value == action) {
            return name;
        }
    }
    return {};
}

template <class Action, std::size_t count>
std::optional<Action>
valueNamed(const std::array<std::pair<Action, std::string_view>, count>& table,
           std::string_view raw) {
    for (const auto& [value, name] : table) {
        if (name == raw) {
            return value;
        }
    }
    return std::nullopt;
}

} // namespace

std::string_view rawValue(LauncherSidebarApplicationAction action) {
    return nameOf(applicationActions, action);
}

std::string_view rawValue(LauncherSidebarFileAction action) {
    return nameOf(fileActions, action);
}

std::optional<LauncherSidebarApplicationAction>
launcherSidebarApplicationActionFromRawValue(std::string_view raw) {
    return valueNamed(applicationActions, raw);
}

std::optional<LauncherSidebarFileAction>
launcherSidebarFileActionFromRawValue(std::string_view raw) {
    return valueNamed(fileActions, raw);
}

} // namespace tarvello
