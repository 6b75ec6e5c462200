#include "platform/linux/LinuxApplicationLaunch.h"

#include "platform/core/SessionBusAddress.h"
#include "platform/fs/FileStatus.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <cstdlib>
#include <memory>

#include <unistd.h>

namespace tarvello::platform {
namespace {

std::string takeMessage(GError* error) {
    std::string message = error && error->message ? error->message : "unknown error";
    if (error)
        g_error_free(error);
    return message;
}

// Runs in the child between fork and exec.
void enterFolder(gpointer folder) {
    (void)chdir(static_cast<const char*>(folder));
}

struct ContextDeleter {
    void operator()(GAppLaunchContext* context) const { g_object_unref(context); }
};
using LaunchContext = std::unique_ptr<GAppLaunchContext, ContextDeleter>;

// An application gets the session bus variable as the program found it.
LaunchContext launchContext() {
    LaunchContext context(g_app_launch_context_new());
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && address == noSessionBusAddress) {
        g_app_launch_context_unsetenv(context.get(), "DBUS_SESSION_BUS_ADDRESS");
    }
    return context;
}

} // namespace

std::optional<std::string> launchDesktopEntry(const std::string& desktopFilePath) {
    std::unique_ptr<GDesktopAppInfo, decltype(&g_object_unref)> application(
        g_desktop_app_info_new_from_filename(desktopFilePath.c_str()), &g_object_unref);
    if (!application)
        return "not a launchable desktop entry: " + desktopFilePath;
    GError* error = nullptr;
    if (!g_app_info_launch(G_APP_INFO(application.get()), nullptr, launchContext().get(), &error)) {
        return takeMessage(error);
    }
    return std::nullopt;
}

std::optional<std::string> openWithDesktopEntry(const std::string& path,
                                                const std::string& desktopFilePath) {
    std::unique_ptr<GDesktopAppInfo, decltype(&g_object_unref)> application(
        g_desktop_app_info_new_from_filename(desktopFilePath.c_str()), &g_object_unref);
    if (!application)
        return "not a launchable desktop entry: " + desktopFilePath;
    auto* info = G_APP_INFO(application.get());
    GError* error = nullptr;
    if (g_app_info_supports_files(info) || g_app_info_supports_uris(info)) {
        std::unique_ptr<GFile, decltype(&g_object_unref)> file(g_file_new_for_path(path.c_str()),
                                                               &g_object_unref);
        GList files{file.get(), nullptr, nullptr};
        if (!g_app_info_launch(info, &files, launchContext().get(), &error))
            return takeMessage(error);
        return std::nullopt;
    }
    // A terminal, say: it opens where it starts.
    std::string folder = isDirectory(path) ? path : path.substr(0, path.find_last_of('/') + 1);
    if (!g_desktop_app_info_launch_uris_as_manager(
            application.get(), nullptr, launchContext().get(), G_SPAWN_SEARCH_PATH, enterFolder,
            folder.data(), nullptr, nullptr, &error)) {
        return takeMessage(error);
    }
    return std::nullopt;
}

std::optional<std::string> openWithDefaultApplication(const std::string& pathOrURI) {
    std::string uri = pathOrURI;
    if (!pathOrURI.empty() && pathOrURI.front() == '/') {
        std::unique_ptr<char, decltype(&g_free)> converted(
            g_filename_to_uri(pathOrURI.c_str(), nullptr, nullptr), &g_free);
        if (!converted)
            return "not a file path: " + pathOrURI;
        uri = converted.get();
    }
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(uri.c_str(), launchContext().get(), &error)) {
        return takeMessage(error);
    }
    return std::nullopt;
}

} // namespace tarvello::platform
