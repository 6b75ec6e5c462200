#include "platform/linux/LinuxDesktopEntries.h"
#include "platform/core/Log.h"
#include "platform/linux/GObjectPtr.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>

namespace tarvello::platform {

namespace {

// Far more than any real entry holds; a larger file is left out unread, as the toolkit keeps
// all of it (several times over) while it parses it.
constexpr std::uintmax_t maximumEntryBytes = 1'048'576;
// What the Launcher's catalog keeps of a name.
constexpr std::size_t maximumNameBytes = 1024;

std::string text(const char* value) {
    return value != nullptr ? std::string(value) : std::string();
}

// Cut at a character's start, at most `bytes` long.
std::string cutUTF8(std::string value, std::size_t bytes) {
    if (value.size() <= bytes) {
        return value;
    }
    auto end = bytes;
    while (end > 0 && (static_cast<unsigned char>(value[end]) & 0xC0) == 0x80) {
        --end;
    }
    value.resize(end);
    return value;
}

std::optional<DesktopEntry> entryOf(GAppInfo* application,
                                    const char* fallbackIdentifier = nullptr) {
    if (!G_IS_DESKTOP_APP_INFO(application)) {
        return std::nullopt;
    }
    auto* desktop = G_DESKTOP_APP_INFO(application);
    const char* file = g_desktop_app_info_get_filename(desktop);
    const char* identifier = g_app_info_get_id(application);
    if (identifier == nullptr) {
        identifier = fallbackIdentifier;
    }
    if (file == nullptr || identifier == nullptr) {
        return std::nullopt;
    }
    DesktopEntry entry{
        identifier,   cutUTF8(text(g_app_info_get_name(application)), maximumNameBytes),
        file,         text(g_app_info_get_executable(application)),
        std::nullopt, {}};
    if (GIcon* icon = g_app_info_get_icon(application)) {
        gchar* iconText = g_icon_to_string(icon);
        if (iconText != nullptr) {
            entry.icon = iconText;
            g_free(iconText);
        }
    }
    if (const char* windowClass = g_desktop_app_info_get_startup_wm_class(desktop)) {
        entry.startupWMClass = windowClass;
    }
    if (const char** types = g_app_info_get_supported_types(application)) {
        for (; *types != nullptr; ++types) {
            entry.mimeTypes.emplace_back(*types);
        }
    }
    return entry;
}

// Whether the file is small enough to read; an oversized one is logged once.
bool isWithinSize(const std::string& path) {
    std::error_code failed;
    auto size = std::filesystem::file_size(path, failed);
    if (failed || size <= maximumEntryBytes) {
        return true; // the toolkit tells what cannot be read
    }
    static std::mutex mutex;
    static std::set<std::string> logged;
    std::lock_guard lock(mutex);
    if (logged.insert(path).second) {
        Log::component("DesktopEntries", "left out " + path + ": " + std::to_string(size) +
                                             " bytes, at most " +
                                             std::to_string(maximumEntryBytes) + " are read");
    }
    return false;
}

GObjectPtr<GDesktopAppInfo> readEntry(const std::string& path) {
    if (!isWithinSize(path)) {
        return GObjectPtr<GDesktopAppInfo>(nullptr);
    }
    return GObjectPtr<GDesktopAppInfo>(g_desktop_app_info_new_from_filename(path.c_str()));
}

// The entry files of the data folders by desktop file id, as the desktop finds them: under
// each folder's "applications", a file in a subfolder named with the subfolder ("kde-app"),
// the first folder's file for each id. Only names are read here.
std::map<std::string, std::string> entryFiles() {
    std::vector<std::string> folders{g_get_user_data_dir()};
    for (const char* const* folder = g_get_system_data_dirs(); *folder != nullptr; ++folder) {
        folders.emplace_back(*folder);
    }
    std::map<std::string, std::string> files;
    for (const auto& folder : folders) {
        std::filesystem::path root = folder + "/applications";
        std::error_code failed;
        std::filesystem::recursive_directory_iterator walk(
            root, std::filesystem::directory_options::skip_permission_denied, failed);
        for (; !failed && walk != std::filesystem::recursive_directory_iterator();
             walk.increment(failed)) {
            const auto& path = walk->path();
            std::error_code unreadable;
            if (path.extension() != ".desktop" || walk->is_directory(unreadable)) {
                continue;
            }
            auto identifier = path.lexically_relative(root).string();
            std::replace(identifier.begin(), identifier.end(), '/', '-');
            files.emplace(std::move(identifier), path.string());
        }
    }
    return files;
}

std::vector<DesktopEntry> desktopEntries(bool shownOnly) {
    std::vector<DesktopEntry> entries;
    for (const auto& [identifier, path] : entryFiles()) {
        auto application = readEntry(path);
        if (application.get() == nullptr || g_desktop_app_info_get_is_hidden(application.get())) {
            continue;
        }
        auto* info = G_APP_INFO(application.get());
        if (shownOnly && !g_app_info_should_show(info)) {
            continue;
        }
        if (auto entry = entryOf(info, identifier.c_str())) {
            entry->identifier = identifier;
            entries.push_back(std::move(*entry));
        }
    }
    return entries;
}

} // namespace

std::vector<DesktopEntry> shownDesktopEntries() {
    return desktopEntries(true);
}

std::vector<DesktopEntry> installedDesktopEntries() {
    return desktopEntries(false);
}

std::optional<DesktopEntry> desktopEntryWithIdentifier(const std::string& identifier) {
    auto files = entryFiles();
    auto found = files.find(identifier);
    if (found == files.end()) {
        return std::nullopt;
    }
    auto application = readEntry(found->second);
    if (application.get() == nullptr || g_desktop_app_info_get_is_hidden(application.get())) {
        return std::nullopt;
    }
    auto entry = entryOf(G_APP_INFO(application.get()), identifier.c_str());
    if (entry) {
        entry->identifier = identifier;
    }
    return entry;
}

std::optional<DesktopEntry> desktopEntryAtPath(const std::string& path) {
    auto application = readEntry(path);
    if (application.get() == nullptr) {
        return std::nullopt;
    }
    auto slash = path.find_last_of('/');
    auto fileName = slash == std::string::npos ? path : path.substr(slash + 1);
    return entryOf(G_APP_INFO(application.get()), fileName.c_str());
}

struct DesktopEntryMonitor::State {
    std::function<void()> changed;
    GAppInfoMonitor* monitor = nullptr;
    gulong handler = 0;
};

namespace {

void onChanged(GAppInfoMonitor*, gpointer data) {
    static_cast<std::function<void()>*>(data)->operator()();
}

} // namespace

DesktopEntryMonitor::DesktopEntryMonitor(std::function<void()> changed)
    : state_(std::make_unique<State>()) {
    state_->changed = std::move(changed);
    state_->monitor = g_app_info_monitor_get();
    state_->handler =
        g_signal_connect(state_->monitor, "changed", G_CALLBACK(onChanged), &state_->changed);
    // The monitor watches once the toolkit has looked at its folders; asking for an id no
    // entry has makes it look without reading any entry.
    GObjectPtr<GDesktopAppInfo> none(g_desktop_app_info_new("co.morvane.Tarvello.none.desktop"));
}

DesktopEntryMonitor::~DesktopEntryMonitor() {
    g_signal_handler_disconnect(state_->monitor, state_->handler);
    g_object_unref(state_->monitor);
}

} // namespace tarvello::platform
