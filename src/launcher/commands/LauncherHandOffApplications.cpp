#include "launcher/commands/LauncherHandOffApplications.h"

#include "platform/desktop/ApplicationHandlers.h"
#include "platform/fs/StandardFolders.h"

#include <stdexcept>

namespace tarvello {
namespace {

using Candidate = TarvelloSettings::PreferredApplicationCandidate;

Candidate entry(std::string name, std::string identifier) {
    return {std::move(name),
            identifier,
            {std::string(platform::StandardFolders::systemApplications) + "/" + identifier}};
}

// The desktop's default application for plain text, else the first that opens it.
std::optional<std::string> desktopPlainTextApplication() {
    constexpr const char* plainText = "public.plain-text";
    try {
        auto& handlers = platform::ApplicationHandlers::current();
        if (auto chosen = handlers.applicationURLToOpenContentType(plainText)) {
            return chosen;
        }
        auto all = handlers.applicationURLsToOpenContentType(plainText);
        return all.empty() ? std::nullopt : std::optional(all.front());
    } catch (const std::logic_error&) {
        return std::nullopt;
    }
}

} // namespace

const std::vector<Candidate>& launcherTerminalApplicationCandidates() {
    static const std::vector<Candidate> candidates{
        entry("Console", "org.gnome.Console.desktop"),
        entry("Terminal", "org.gnome.Terminal.desktop"),
        entry("Ptyxis", "org.gnome.Ptyxis.desktop"),
        entry("Konsole", "org.kde.konsole.desktop"),
        entry("Xfce Terminal", "xfce4-terminal.desktop"),
        entry("Ghostty", "com.mitchellh.ghostty.desktop"),
        entry("WezTerm", "org.wezfurlong.wezterm.desktop"),
        entry("kitty", "kitty.desktop"),
        entry("Alacritty", "Alacritty.desktop"),
        entry("XTerm", "debian-xterm.desktop"),
    };
    return candidates;
}

std::vector<Candidate> launcherEditorApplicationCandidates() {
    static const std::vector<Candidate> usual{
        entry("Visual Studio Code", "code.desktop"),
        entry("Cursor", "cursor.desktop"),
        entry("Windsurf", "windsurf.desktop"),
        entry("Zed", "dev.zed.Zed.desktop"),
        entry("Sublime Text", "sublime_text.desktop"),
        entry("Kate", "org.kde.kate.desktop"),
        entry("Text Editor", "org.gnome.TextEditor.desktop"),
        entry("gedit", "org.gnome.gedit.desktop"),
        entry("Mousepad", "org.xfce.mousepad.desktop"),
    };
    auto candidates = usual;
    if (auto desktops = desktopPlainTextApplication()) {
        candidates.push_back({"Text Editor", std::nullopt, {*desktops}});
    }
    return candidates;
}

std::optional<std::string>
launcherHandOffApplicationPath(std::string_view settingsKey,
                               const std::vector<Candidate>& candidates) {
    auto url = TarvelloSettings::applicationURL(settingsKey);
    if (!url)
        url = TarvelloSettings::resolveInstalledApplicationURL(candidates);
    if (!url)
        return std::nullopt;
    return url->path();
}

} // namespace tarvello
