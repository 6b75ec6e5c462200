#include "platform/linux/LinuxApplicationHandlers.h"
#include "platform/linux/GObjectPtr.h"

#include "platform/desktop/UniformTypes.h"
#include "platform/fs/Paths.h"
#include "platform/fs/URL.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <algorithm>
#include <memory>

namespace tarvello::platform {

namespace {

struct ListFree {
    void operator()(GList* list) const { g_list_free_full(list, g_object_unref); }
};
using AppInfoList = std::unique_ptr<GList, ListFree>;

std::optional<std::string> desktopFileOf(GAppInfo* application) {
    if (application == nullptr || !G_IS_DESKTOP_APP_INFO(application)) {
        return std::nullopt;
    }
    const char* file = g_desktop_app_info_get_filename(G_DESKTOP_APP_INFO(application));
    return file ? std::optional<std::string>(file) : std::nullopt;
}

void appendOnce(std::vector<std::string>& files, std::optional<std::string> file) {
    if (file && std::find(files.begin(), files.end(), *file) == files.end()) {
        files.push_back(std::move(*file));
    }
}

bool declaresType(GAppInfo* application, const std::string& mimeType) {
    const char* const* types = g_app_info_get_supported_types(application);
    for (auto* type = types; type != nullptr && *type != nullptr; ++type) {
        if (g_content_type_is_a(mimeType.c_str(), *type)) {
            return true;
        }
    }
    return false;
}

// The folders of desktop entries, the user's own first, as GIO ranks them.
std::vector<std::string> applicationFolders() {
    std::vector<std::string> folders{std::string(g_get_user_data_dir()) + "/applications"};
    for (const gchar* const* folder = g_get_system_data_dirs(); *folder; ++folder) {
        folders.push_back(std::string(*folder) + "/applications");
    }
    return folders;
}

// The folders of desktop entries without a mimeinfo.cache. GIO leaves their entries out of its
// type lists as soon as another folder has a cache (the desktop-file tools keep one in
// /usr/share/applications, none in the user's own folder). Read once, as GIO reads its folders
// once.
const std::vector<std::string>& foldersWithoutMIMECache() {
    static const std::vector<std::string> lacking = [] {
        std::vector<std::string> folders;
        for (auto& folder : applicationFolders()) {
            if (g_file_test(folder.c_str(), G_FILE_TEST_IS_DIR) &&
                !g_file_test((folder + "/mimeinfo.cache").c_str(), G_FILE_TEST_EXISTS)) {
                folders.push_back(std::move(folder));
            }
        }
        return folders;
    }();
    return lacking;
}

// The desktop IDs of a folder's entries, those in subfolders named with "-" for "/". A few
// levels deep at most: a link may lead a folder into itself.
void appendDesktopIDs(const std::string& folder, const std::string& prefix,
                      std::vector<std::string>& ids, int depth = 0) {
    GDir* directory = depth > 4 ? nullptr : g_dir_open(folder.c_str(), 0, nullptr);
    if (directory == nullptr) {
        return;
    }
    std::vector<std::string> names;
    while (const char* name = g_dir_read_name(directory)) {
        names.emplace_back(name);
    }
    g_dir_close(directory);
    std::sort(names.begin(), names.end());
    for (const auto& name : names) {
        const auto path = folder + "/" + name;
        if (name.ends_with(".desktop")) {
            appendOnce(ids, prefix + name);
        } else if (g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)) {
            appendDesktopIDs(path, prefix + name + "-", ids, depth + 1);
        }
    }
}

std::vector<std::string> applicationsForMIMEType(const std::optional<std::string>& mimeType) {
    if (!mimeType) {
        return {};
    }
    std::vector<std::string> files;
    const AppInfoList list(g_app_info_get_all_for_type(mimeType->c_str()));
    for (GList* node = list.get(); node != nullptr; node = node->next) {
        appendOnce(files, desktopFileOf(static_cast<GAppInfo*>(node->data)));
    }
    const auto& lacking = foldersWithoutMIMECache();
    if (!files.empty() && lacking.empty()) {
        return files;
    }
    // GIO maps types to applications through the folders' mimeinfo.cache, which a system
    // without the desktop-file tools lacks, and so may a folder of its own: then the own
    // MimeType= list of each entry there is read. Only those entries are loaded (each by its ID,
    // so that an entry of the same ID in a folder ranked higher stands in for it): loading every
    // entry of the system made a list several times slower.
    const GObjectPtr<GAppInfo> preferred(g_app_info_get_default_for_type(mimeType->c_str(), FALSE));
    if (preferred) {
        appendOnce(files, desktopFileOf(preferred.get()));
    }
    // With no application found at all, every folder is read, in case a cache is out of date.
    std::vector<std::string> ids;
    for (const auto& folder : files.empty() ? applicationFolders() : lacking) {
        appendDesktopIDs(folder, "", ids);
    }
    for (const auto& id : ids) {
        const GObjectPtr<GDesktopAppInfo> application(g_desktop_app_info_new(id.c_str()));
        if (application && !g_desktop_app_info_get_is_hidden(application.get()) &&
            declaresType(G_APP_INFO(application.get()), *mimeType)) {
            appendOnce(files, desktopFileOf(G_APP_INFO(application.get())));
        }
    }
    return files;
}

std::optional<std::string> defaultForMIMEType(const std::optional<std::string>& mimeType) {
    if (!mimeType) {
        return std::nullopt;
    }
    const GObjectPtr<GAppInfo> application(
        g_app_info_get_default_for_type(mimeType->c_str(), FALSE));
    return desktopFileOf(application.get());
}

// On Unix GIO's content types are MIME types. Guessed from the name alone: never sniffed.
std::optional<std::string> mimeTypeOfPath(const std::string& path) {
    const GObjectPtr<GFile> file(g_file_new_for_path(path.c_str()));
    const GObjectPtr<GFileInfo> info(g_file_query_info(file.get(),
                                                       G_FILE_ATTRIBUTE_STANDARD_FAST_CONTENT_TYPE,
                                                       G_FILE_QUERY_INFO_NONE, nullptr, nullptr));
    if (!info) {
        return std::nullopt;
    }
    const char* type =
        g_file_info_get_attribute_string(info.get(), G_FILE_ATTRIBUTE_STANDARD_FAST_CONTENT_TYPE);
    return type ? std::optional<std::string>(type) : std::nullopt;
}

// A link goes to its scheme's handler; anything else names a file by its path or file URL.
std::optional<std::string> mimeTypeOfURL(const std::string& url) {
    auto parsed = URL::parse(url);
    if (!parsed || !parsed->scheme()) {
        return mimeTypeOfPath(url);
    }
    if (parsed->isFileURL()) {
        return mimeTypeOfPath(parsed->path());
    }
    std::string scheme = *parsed->scheme();
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) {
        return static_cast<char>(g_ascii_tolower(static_cast<gchar>(c)));
    });
    return "x-scheme-handler/" + scheme;
}

std::optional<std::string> mimeTypeOfIdentifier(const std::string& typeIdentifier) {
    const auto type = UniformType::withIdentifier(typeIdentifier);
    if (!type) {
        return std::nullopt;
    }
    for (const auto& mimeType : type->mimeTypes()) {
        if (!mimeType.ends_with("/*")) {
            return mimeType;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string>
LinuxApplicationHandlers::applicationURLForBundleIdentifier(const std::string& bundleIdentifier) {
    auto copies = applicationURLsWithBundleIdentifier(bundleIdentifier);
    return copies.empty() ? std::nullopt : std::optional(std::move(copies.front()));
}

std::vector<std::string>
LinuxApplicationHandlers::applicationURLsWithBundleIdentifier(const std::string& bundleIdentifier) {
    if (bundleIdentifier.empty()) {
        return {};
    }
    const GObjectPtr<GDesktopAppInfo> application(g_desktop_app_info_new(bundleIdentifier.c_str()));
    auto file = desktopFileOf(G_APP_INFO(application.get()));
    return file ? std::vector<std::string>{std::move(*file)} : std::vector<std::string>{};
}

std::vector<std::string>
LinuxApplicationHandlers::applicationURLsToOpenURL(const std::string& url) {
    return applicationsForMIMEType(mimeTypeOfURL(url));
}

std::optional<std::string>
LinuxApplicationHandlers::applicationURLToOpenURL(const std::string& url) {
    return defaultForMIMEType(mimeTypeOfURL(url));
}

std::vector<std::string>
LinuxApplicationHandlers::applicationURLsToOpenContentType(const std::string& typeIdentifier) {
    return applicationsForMIMEType(mimeTypeOfIdentifier(typeIdentifier));
}

std::optional<std::string>
LinuxApplicationHandlers::applicationURLToOpenContentType(const std::string& typeIdentifier) {
    return defaultForMIMEType(mimeTypeOfIdentifier(typeIdentifier));
}

std::optional<std::string> LinuxApplicationHandlers::contentTypeOfURL(const std::string& url) {
    const auto mimeType = mimeTypeOfPath(url);
    if (!mimeType) {
        return std::nullopt;
    }
    if (auto type = UniformType::forMIMEType(*mimeType)) {
        return type->identifier();
    }
    return UniformType::forExtension(pathExtension(url)).identifier();
}

std::optional<PropertyDictionary>
LinuxApplicationHandlers::applicationInformation(const std::string& applicationURL) {
    if (!applicationURL.ends_with(".desktop")) {
        return std::nullopt;
    }
    const GObjectPtr<GDesktopAppInfo> application(
        g_desktop_app_info_new_from_filename(applicationURL.c_str()));
    if (!application) {
        return std::nullopt;
    }
    PropertyArray types;
    if (const char* const* mimeTypes =
            g_app_info_get_supported_types(G_APP_INFO(application.get()))) {
        for (auto* mimeType = mimeTypes; *mimeType != nullptr; ++mimeType) {
            if (auto type = UniformType::forMIMEType(*mimeType)) {
                types.emplace_back(type->identifier());
            }
        }
    }
    PropertyDictionary documentType{{"CFBundleTypeRole", "Viewer"},
                                    {"LSItemContentTypes", std::move(types)}};
    PropertyDictionary information{
        {"CFBundleDocumentTypes", PropertyArray{std::move(documentType)}}};
    if (const char* identifier = g_app_info_get_id(G_APP_INFO(application.get()))) {
        information.emplace("CFBundleIdentifier", identifier);
    }
    // The entry's name in the user's language, as a bundle declares its own.
    if (const char* name = g_app_info_get_display_name(G_APP_INFO(application.get()))) {
        information.emplace("CFBundleDisplayName", name);
    }
    return information;
}

} // namespace tarvello::platform
