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

std::optional<std::string>
launchDesktopEntryWithArguments(const std::string& desktopFilePath,
                                const std::vector<std::string>& arguments) {
    std::unique_ptr<GDesktopAppInfo, decltype(&g_object_unref)> application(
        g_desktop_app_info_new_from_filename(desktopFilePath.c_str()), &g_object_unref);
    if (!application)
        return "not a launchable desktop entry: " + desktopFilePath;
    std::unique_ptr<char, decltype(&g_free)> exec(
        g_desktop_app_info_get_string(application.get(), G_KEY_FILE_DESKTOP_KEY_EXEC), &g_free);
    gchar** words = nullptr;
    GError* error = nullptr;
    if (!exec || !g_shell_parse_argv(exec.get(), nullptr, &words, &error))
        return "no command in " + desktopFilePath + ": " + takeMessage(error);
    std::unique_ptr<gchar*, decltype(&g_strfreev)> owned(words, &g_strfreev);
    std::string commandLine;
    auto append = [&commandLine](const std::string& word) {
        std::unique_ptr<char, decltype(&g_free)> quoted(g_shell_quote(word.c_str()), &g_free);
        commandLine += (commandLine.empty() ? "" : " ") + std::string(quoted.get());
    };
    for (auto** word = words; *word; ++word) {
        std::string text = *word;
        // Field codes stand for files and names this launch does not pass.
        if (text.size() == 2 && text[0] == '%')
            continue;
        append(text);
    }
    for (const auto& argument : arguments)
        append(argument);
    // A literal "%" in an Exec line is written "%%".
    std::string escaped;
    for (char character : commandLine)
        escaped += character == '%' ? std::string("%%") : std::string(1, character);
    std::unique_ptr<GAppInfo, decltype(&g_object_unref)> command(
        g_app_info_create_from_commandline(escaped.c_str(),
                                           g_app_info_get_name(G_APP_INFO(application.get())),
                                           G_APP_INFO_CREATE_NONE, &error),
        &g_object_unref);
    if (!command)
        return takeMessage(error);
    if (!g_app_info_launch(command.get(), nullptr, launchContext().get(), &error))
        return takeMessage(error);
    return std::nullopt;
}

std::optional<std::string> launchDesktopEntryWithURI(const std::string& desktopFilePath,
                                                     const std::string& uri) {
    std::unique_ptr<GDesktopAppInfo, decltype(&g_object_unref)> application(
        g_desktop_app_info_new_from_filename(desktopFilePath.c_str()), &g_object_unref);
    if (!application)
        return "not a launchable desktop entry: " + desktopFilePath;
    auto* info = G_APP_INFO(application.get());
    if (!g_app_info_supports_uris(info))
        return "the application takes no links: " + desktopFilePath;
    GList uris{const_cast<char*>(uri.c_str()), nullptr, nullptr};
    GError* error = nullptr;
    if (!g_app_info_launch_uris(info, &uris, launchContext().get(), &error))
        return takeMessage(error);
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
