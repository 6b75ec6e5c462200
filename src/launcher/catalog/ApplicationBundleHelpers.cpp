#include "launcher/catalog/ApplicationBundleHelpers.h"

#include "foundation/ApplicationLookup.h"
#include "launcher/catalog/ApplicationBundleInformation.h"
#include "launcher/catalog/StringsTable.h"
#include "platform/core/ProcessInfo.h"
#include "platform/desktop/ApplicationHandlers.h"
#include "platform/fs/AtomicFile.h"
#include "platform/fs/Paths.h"
#include "platform/text/Folding.h"
#include "platform/text/Trimming.h"

#include <algorithm>
#include <stdexcept>

namespace tarvello {

namespace {

// What a lookup answers when no table holds the key.
std::string missingMarker(std::string_view key) {
    return "\uF8FF" + std::string("co.morvane.Tarvello.missing.") + std::string(key);
}

std::optional<std::string> declaredText(const std::optional<platform::PropertyDictionary>& info,
                                        const char* key) {
    if (!info) {
        return std::nullopt;
    }
    auto found = info->find(key);
    const auto* text = found == info->end() ? nullptr : found->second.get<std::string>();
    return text ? std::optional(*text) : std::nullopt;
}

// "de_DE" is looked for as "de_DE.lproj", "de-DE.lproj", then "de.lproj".
std::vector<std::string> localizationFolders(const std::string& localization) {
    std::vector<std::string> names{localization};
    auto hyphenated = localization;
    std::replace(hyphenated.begin(), hyphenated.end(), '_', '-');
    if (hyphenated != localization) {
        names.push_back(hyphenated);
    }
    auto language = localization.substr(0, localization.find_first_of("_-"));
    if (language != localization) {
        names.push_back(language);
    }
    return names;
}

// A desktop entry holds its name in the user's language, which the desktop's handlers read.
std::optional<std::string> desktopEntryName(const std::string& path) {
    try {
        auto information = platform::ApplicationHandlers::current().applicationInformation(path);
        return declaredText(information, "CFBundleDisplayName");
    } catch (const std::logic_error&) {
        return std::nullopt; // no desktop installed
    }
}

std::optional<std::string> tableValue(const std::string& path, std::string_view key) {
    auto bytes = platform::readFile(path);
    auto table = bytes ? parseStringsTable(*bytes) : std::nullopt;
    if (!table) {
        return std::nullopt;
    }
    auto found = table->find(std::string(key));
    return found == table->end() ? std::nullopt : std::optional(found->second);
}

} // namespace

std::vector<std::string> enumerateApplicationBundles(const std::string& folder,
                                                     const FileManager& fileManager,
                                                     int maximumDepth) {
    if (!fileManager.fileExistsFollowingLinks(folder)) {
        return {};
    }
    auto folderDepth = static_cast<std::ptrdiff_t>(
        platform::pathComponents(platform::canonicalPath(folder)).size());
    auto enumerator = fileManager.enumerator(folder);
    if (!enumerator) {
        return {};
    }
    std::vector<std::string> bundles;
    while (auto url = enumerator->nextObject()) {
        auto resolved = platform::canonicalPath(*url);
        auto depth = static_cast<std::ptrdiff_t>(platform::pathComponents(resolved).size()) -
                     folderDepth - 1;
        if (std::max<std::ptrdiff_t>(depth, 0) > maximumDepth) {
            enumerator->skipDescendants();
            continue;
        }
        bool isDirectory = false;
        if (!fileManager.fileExistsFollowingLinks(resolved, &isDirectory)) {
            continue;
        }
        if (platform::lastPathComponent(resolved).starts_with('.')) {
            if (isDirectory) {
                enumerator->skipDescendants();
            }
            continue;
        }
        if (platform::lowercased(platform::pathExtension(resolved)) == "app") {
            bundles.push_back(resolved);
            enumerator->skipDescendants();
        }
    }
    return bundles;
}

std::optional<std::string> cleanedApplicationName(const std::optional<std::string>& name) {
    if (!name) {
        return std::nullopt;
    }
    auto trimmed = platform::trimmingWhitespaceAndNewlines(*name);
    if (trimmed.empty()) {
        return std::nullopt;
    }
    if (trimmed.size() >= 5 && platform::lowercased(trimmed).ends_with(".app")) {
        trimmed.resize(trimmed.size() - 4);
    }
    return trimmed;
}

std::optional<std::string> localizedInfoPlistString(std::string_view key,
                                                    const std::string& bundlePath,
                                                    const std::vector<std::string>& localizations) {
    for (const auto& localization : localizations) {
        for (const auto& folder : localizationFolders(localization)) {
            for (const char* resources : {"/Contents/Resources/", "/Resources/", "/"}) {
                auto value =
                    tableValue(bundlePath + resources + folder + ".lproj/InfoPlist.strings", key);
                if (value) {
                    return *value == missingMarker(key) ? std::nullopt : value;
                }
            }
        }
    }
    return std::nullopt;
}

std::vector<std::string> preferredLocalizations() {
    const auto& process = platform::ProcessInfo::current();
    auto posixName = [](std::string value) { return value.substr(0, value.find_first_of(".@")); };
    std::vector<std::string> languages;
    if (auto list = process.environmentValue("LANGUAGE"); list && !list->empty()) {
        std::size_t start = 0;
        while (start <= list->size()) {
            auto end = list->find(':', start);
            auto name = posixName(list->substr(start, end - start));
            if (!name.empty() && name != "C" && name != "POSIX") {
                languages.push_back(name);
            }
            if (end == std::string::npos) {
                break;
            }
            start = end + 1;
        }
    }
    for (const char* variable : {"LC_ALL", "LANG"}) {
        if (auto value = process.environmentValue(variable); value && !value->empty()) {
            auto name = posixName(*value);
            if (name != "C" && name != "POSIX" && !name.empty()) {
                languages.push_back(name);
            }
            break;
        }
    }
    return languages;
}

std::optional<std::string> resolveConfiguredApplicationURL(const KnownApplication& application,
                                                           const FileManager& fileManager) {
    if (application.bundleIdentifier) {
        if (auto url = ApplicationLookup::current().applicationURL(*application.bundleIdentifier);
            url && url->isFileURL()) {
            return platform::standardizedPath(url->path());
        }
    }
    for (const auto& candidate : application.candidatePaths) {
        auto path = platform::standardizedPath(candidate);
        if (!path.empty() && fileManager.fileExistsFollowingLinks(path)) {
            return path;
        }
    }
    return std::nullopt;
}

std::string resolveApplicationDisplayName(const std::string& bundleURL,
                                          const std::vector<std::string>& localizations,
                                          const std::optional<std::string>& givenName,
                                          const FileManager& fileManager) {
    auto path = platform::standardizedPath(bundleURL);
    if (platform::lowercased(platform::pathExtension(path)) == "desktop") {
        // A desktop entry declares no bundle names and its file name is an identifier.
        for (const auto& name : {desktopEntryName(path), givenName}) {
            if (auto cleaned = cleanedApplicationName(name)) {
                return *cleaned;
            }
        }
        return platform::deletingPathExtension(platform::lastPathComponent(path));
    }
    auto info = bundleInformationDictionary(path);
    auto fileName = cleanedApplicationName(platform::lastPathComponent(path));
    auto shownName = cleanedApplicationName(fileManager.displayName(path));
    auto declaredDisplayName = cleanedApplicationName(declaredText(info, "CFBundleDisplayName"));
    auto declaredName = cleanedApplicationName(declaredText(info, "CFBundleName"));
    if (fileName && fileName != declaredDisplayName && fileName != declaredName) {
        return shownName ? *shownName : *fileName; // renamed, or nothing declared
    }
    std::optional<std::string> localizedDisplayName;
    std::optional<std::string> localizedName;
    if (!localizations.empty() && canOpenBundle(path)) {
        localizedDisplayName = localizedInfoPlistString("CFBundleDisplayName", path, localizations);
        localizedName = localizedInfoPlistString("CFBundleName", path, localizations);
    }
    const std::optional<std::string>* candidates[] = {
        &localizedDisplayName, &localizedName, &givenName, &shownName,
        &declaredDisplayName,  &declaredName};
    for (const auto* candidate : candidates) {
        if (*candidate) {
            if (auto trimmed = platform::trimmingWhitespaceAndNewlines(**candidate);
                !trimmed.empty()) {
                return trimmed;
            }
        }
    }
    return fileName ? *fileName : platform::lastPathComponent(path);
}

} // namespace tarvello
