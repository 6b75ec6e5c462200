#include "launcher/files/LauncherApplicationDocumentSupport.h"

#include "launcher/catalog/ApplicationBundleInformation.h"
#include "platform/core/Clock.h"
#include "platform/desktop/ApplicationHandlers.h"
#include "platform/desktop/UniformTypes.h"
#include "platform/fs/Paths.h"
#include "platform/text/Folding.h"
#include "platform/text/Trimming.h"

#include <map>
#include <mutex>
#include <set>

namespace tarvello {

namespace {

using platform::PropertyArray;
using platform::PropertyDictionary;
using FolderSupport = LauncherApplicationDocumentSupport::FolderSupport;

struct CachedFolderSupport {
    FolderSupport support;
    double createdAtUptime = 0;
};

std::mutex& folderSupportCacheLock() {
    static std::mutex lock;
    return lock;
}

std::map<std::string, CachedFolderSupport>& folderSupportCache() {
    static std::map<std::string, CachedFolderSupport> cache;
    return cache;
}

const std::set<std::string>& launcherFolderContentTypeIdentifiers() {
    static const std::set<std::string> identifiers = {"public.folder", "public.directory",
                                                      "com.apple.folder"};
    return identifiers;
}

const std::set<std::string>& launcherFolderOSTypes() {
    static const std::set<std::string> types = {"fold", "disk"};
    return types;
}

const std::set<std::string>& launcherServiceFolderSendTypes() {
    static const std::set<std::string> types = {"public.directory"};
    return types;
}

// The strings of an array of strings only.
std::optional<std::vector<std::string>> strings(const PropertyDictionary& dictionary,
                                                const std::string& key) {
    auto found = dictionary.find(key);
    const auto* array = found == dictionary.end() ? nullptr : found->second.get<PropertyArray>();
    if (array == nullptr) {
        return std::nullopt;
    }
    std::vector<std::string> values;
    for (const auto& element : *array) {
        const auto* text = element.get<std::string>();
        if (text == nullptr) {
            return std::nullopt;
        }
        values.push_back(*text);
    }
    return values;
}

std::optional<std::string> trimmedLowercased(const PropertyDictionary& dictionary,
                                             const std::string& key) {
    auto found = dictionary.find(key);
    const auto* text = found == dictionary.end() ? nullptr : found->second.get<std::string>();
    if (text == nullptr) {
        return std::nullopt;
    }
    return platform::lowercased(platform::trimmingWhitespaceAndNewlines(*text));
}

// A type the platform knows counts only by conforming to the folder type.
bool namesFolderContentType(const std::string& identifier) {
    const auto lower = platform::lowercased(identifier);
    if (auto type = platform::UniformType::withIdentifier(lower)) {
        return type->conformsTo("public.folder");
    }
    return launcherFolderContentTypeIdentifiers().contains(lower);
}

bool anyIn(const std::optional<std::vector<std::string>>& values,
           const std::set<std::string>& members) {
    if (!values) {
        return false;
    }
    for (const auto& value : *values) {
        if (members.contains(platform::lowercased(value))) {
            return true;
        }
    }
    return false;
}

// An array of string-keyed dictionaries under `key`, from the first dictionary that has one.
std::optional<std::vector<PropertyDictionary>>
dictionaries(const std::string& key, const PropertyDictionary& information,
             const PropertyDictionary& localizedInformation) {
    for (const auto* source : {&information, &localizedInformation}) {
        auto found = source->find(key);
        const auto* array = found == source->end() ? nullptr : found->second.get<PropertyArray>();
        if (array == nullptr) {
            continue;
        }
        std::vector<PropertyDictionary> entries;
        bool allDictionaries = true;
        for (const auto& element : *array) {
            const auto* entry = element.get<PropertyDictionary>();
            allDictionaries = allDictionaries && entry != nullptr;
            if (entry != nullptr) {
                entries.push_back(*entry);
            }
        }
        if (allDictionaries) {
            return entries;
        }
    }
    return std::nullopt;
}

} // namespace

bool LauncherApplicationDocumentSupport::documentTypeDeclaresFolderSupport(
    const PropertyDictionary& documentType) {
    if (trimmedLowercased(documentType, "CFBundleTypeRole") == "none" ||
        trimmedLowercased(documentType, "LSHandlerRank") == "none") {
        return false;
    }
    if (const auto types = strings(documentType, "LSItemContentTypes")) {
        for (const auto& type : *types) {
            if (namesFolderContentType(type)) {
                return true;
            }
        }
    }
    return anyIn(strings(documentType, "CFBundleTypeOSTypes"), launcherFolderOSTypes());
}

bool LauncherApplicationDocumentSupport::serviceDeclaresFolderSupport(
    const PropertyDictionary& service) {
    if (const auto types = strings(service, "NSSendFileTypes")) {
        for (const auto& type : *types) {
            if (namesFolderContentType(type)) {
                return true;
            }
        }
    }
    return anyIn(strings(service, "NSSendTypes"), launcherServiceFolderSendTypes());
}

FolderSupport LauncherApplicationDocumentSupport::folderSupportOfDictionaries(
    const PropertyDictionary& information, const PropertyDictionary& localizedInformation) {
    FolderSupport support;
    if (const auto types =
            dictionaries("CFBundleDocumentTypes", information, localizedInformation)) {
        for (const auto& type : *types) {
            if (documentTypeDeclaresFolderSupport(type)) {
                support.declaresDocumentOpenSupport = true;
                break;
            }
        }
    }
    if (const auto services = dictionaries("NSServices", information, localizedInformation)) {
        for (const auto& service : *services) {
            if (serviceDeclaresFolderSupport(service)) {
                support.declaresServiceSupport = true;
                break;
            }
        }
    }
    return support;
}

FolderSupport LauncherApplicationDocumentSupport::readFolderSupport(const std::string& url) {
    auto information = platform::ApplicationHandlers::current().applicationInformation(url);
    if (!information) {
        if (!canOpenBundle(url)) {
            return {};
        }
        information = bundleInformationDictionary(url);
    }
    // Localized information dictionaries come with the bundle helpers of the catalog; until then
    // the information dictionary alone is read.
    return folderSupportOfDictionaries(information.value_or(PropertyDictionary{}), {});
}

FolderSupport LauncherApplicationDocumentSupport::folderSupport(const std::string& applicationURL) {
    const auto path = platform::canonicalPath(applicationURL);
    const double now = platform::Clock::current().uptime();
    {
        std::lock_guard lock(folderSupportCacheLock());
        auto found = folderSupportCache().find(path);
        if (found != folderSupportCache().end() && found->second.createdAtUptime <= now &&
            now - found->second.createdAtUptime < cacheLifetime) {
            return found->second.support;
        }
    }
    const auto support = readFolderSupport(path);
    std::lock_guard lock(folderSupportCacheLock());
    folderSupportCache()[path] = {support, now};
    return support;
}

} // namespace tarvello
