#include "platform/linux/GioURLApplications.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <algorithm>
#include <memory>

namespace tarvello::platform {

namespace {

struct GObjectRelease {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using AppInfo = std::unique_ptr<GAppInfo, GObjectRelease>;

std::string lowercasedASCII(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        return static_cast<char>(g_ascii_tolower(static_cast<gchar>(c)));
    });
    return text;
}

std::optional<std::string> fileContentType(const std::string& path) {
    std::unique_ptr<GFile, GObjectRelease> file(g_file_new_for_path(path.c_str()));
    std::unique_ptr<GFileInfo, GObjectRelease> info(
        g_file_query_info(file.get(), G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
                          G_FILE_QUERY_INFO_NONE, nullptr, nullptr));
    if (info) {
        if (const char* type = g_file_info_get_content_type(info.get())) {
            return std::string(type);
        }
    }
    gboolean uncertain = FALSE;
    std::unique_ptr<gchar, decltype(&g_free)> guessed(
        g_content_type_guess(path.c_str(), nullptr, 0, &uncertain), g_free);
    if (!guessed) {
        return std::nullopt;
    }
    return std::string(guessed.get());
}

// Only applications with a desktop entry can be named by a location.
std::optional<URLApplication> urlApplication(GAppInfo* info) {
    if (!info || !G_IS_DESKTOP_APP_INFO(info)) {
        return std::nullopt;
    }
    const char* file = g_desktop_app_info_get_filename(G_DESKTOP_APP_INFO(info));
    if (!file || file[0] != '/') {
        return std::nullopt;
    }
    URLApplication application{URL::fileURL(file)};
    if (const char* name = g_app_info_get_display_name(info)) {
        application.name = std::string(name);
    }
    return application;
}

} // namespace

std::optional<std::string> handlerContentType(const URL& url) {
    if (url.isFileURL()) {
        return fileContentType(url.path());
    }
    auto scheme = url.scheme();
    if (!scheme || scheme->empty()) {
        return std::nullopt;
    }
    return "x-scheme-handler/" + lowercasedASCII(*scheme);
}

std::optional<URLApplication> GioURLApplications::defaultApplicationToOpen(const URL& url) {
    auto type = handlerContentType(url);
    if (!type) {
        return std::nullopt;
    }
    AppInfo info(g_app_info_get_default_for_type(type->c_str(), FALSE));
    return urlApplication(info.get());
}

std::vector<URLApplication> GioURLApplications::applicationsToOpen(const URL& url) {
    auto type = handlerContentType(url);
    if (!type) {
        return {};
    }
    std::vector<URLApplication> applications;
    GList* list = g_app_info_get_all_for_type(type->c_str());
    for (GList* entry = list; entry; entry = entry->next) {
        if (auto application = urlApplication(static_cast<GAppInfo*>(entry->data))) {
            applications.push_back(std::move(*application));
        }
    }
    g_list_free_full(list, g_object_unref);
    return applications;
}

} // namespace tarvello::platform
