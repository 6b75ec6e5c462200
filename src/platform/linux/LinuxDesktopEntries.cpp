#include "platform/linux/LinuxDesktopEntries.h"
#include "platform/linux/GObjectPtr.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <algorithm>

namespace tarvello::platform {

namespace {

std::string text(const char* value) {
    return value != nullptr ? std::string(value) : std::string();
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
    DesktopEntry entry{identifier,   text(g_app_info_get_name(application)),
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

} // namespace

namespace {

std::vector<DesktopEntry> desktopEntries(bool shownOnly) {
    std::vector<DesktopEntry> entries;
    GList* all = g_app_info_get_all();
    for (GList* link = all; link != nullptr; link = link->next) {
        auto* application = static_cast<GAppInfo*>(link->data);
        if (!shownOnly || g_app_info_should_show(application)) {
            if (auto entry = entryOf(application)) {
                entries.push_back(std::move(*entry));
            }
        }
    }
    g_list_free_full(all, g_object_unref);
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.identifier < b.identifier; });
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
    GObjectPtr<GDesktopAppInfo> application(g_desktop_app_info_new(identifier.c_str()));
    if (application.get() == nullptr) {
        return std::nullopt;
    }
    return entryOf(G_APP_INFO(application.get()));
}

std::optional<DesktopEntry> desktopEntryAtPath(const std::string& path) {
    GObjectPtr<GDesktopAppInfo> application(g_desktop_app_info_new_from_filename(path.c_str()));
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
    // The monitor watches only once the entries have been read.
    GList* all = g_app_info_get_all();
    g_list_free_full(all, g_object_unref);
}

DesktopEntryMonitor::~DesktopEntryMonitor() {
    g_signal_handler_disconnect(state_->monitor, state_->handler);
    g_object_unref(state_->monitor);
}

} // namespace tarvello::platform
