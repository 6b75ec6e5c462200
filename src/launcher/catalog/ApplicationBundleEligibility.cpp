#include "launcher/catalog/ApplicationBundleEligibility.h"

#include "launcher/catalog/ApplicationBundleHelpers.h"
#include "platform/fs/Paths.h"
#include "platform/text/Folding.h"
#include "platform/text/Trimming.h"

#include <algorithm>
#include <set>
#include <unordered_set>

namespace tarvello {

namespace {

const std::set<std::string, std::less<>>& nonMacPlatformNames() {
    static const std::set<std::string, std::less<>> names{
        "iphoneos", "iphonesimulator", "appletvos", "appletvsimulator",
        "watchos",  "watchsimulator",  "xros",      "xrsimulator",
    };
    return names;
}

const platform::PropertyValue*
member(const std::optional<platform::PropertyDictionary>& information, const char* key) {
    if (!information) {
        return nullptr;
    }
    auto found = information->find(key);
    return found == information->end() ? nullptr : &found->second;
}

std::string trimmedLowercase(const std::string& text) {
    return platform::lowercased(platform::trimmingWhitespaceAndNewlines(text));
}

// Appends each path not yet met, in order.
void appendNew(std::vector<std::string>& list, std::unordered_set<std::string>& seen,
               const std::string& path) {
    if (seen.insert(path).second) {
        list.push_back(path);
    }
}

} // namespace

const std::vector<std::string>& extraApplicationSearchFolderURLs() {
    static const std::vector<std::string> folders{"/System/Library/CoreServices", "/Library"};
    return folders;
}

std::vector<std::string> supportedPlatformNames(const platform::PropertyValue* value) {
    const auto* array = value ? value->get<platform::PropertyArray>() : nullptr;
    std::vector<std::string> names;
    if (!array) {
        return names;
    }
    for (const auto& element : *array) {
        if (const auto* text = element.get<std::string>()) {
            if (auto name = trimmedLowercase(*text); !name.empty()) {
                names.push_back(std::move(name));
            }
        }
    }
    return names;
}

std::optional<std::string> bundlePlatformName(const platform::PropertyValue* value) {
    const auto* text = value ? value->get<std::string>() : nullptr;
    if (!text) {
        return std::nullopt;
    }
    auto name = trimmedLowercase(*text);
    return name.empty() ? std::nullopt : std::optional(name);
}

bool supportsMacPlatform(const std::optional<platform::PropertyDictionary>& information) {
    if (!information) {
        return true;
    }
    if (const auto* requiresPhone = member(information, "LSRequiresIPhoneOS")) {
        if (const auto* flag = requiresPhone->get<bool>(); flag && *flag) {
            return false;
        }
    }
    auto platforms = supportedPlatformNames(member(information, "CFBundleSupportedPlatforms"));
    if (!platforms.empty()) {
        return std::find(platforms.begin(), platforms.end(), "macosx") != platforms.end();
    }
    auto name = bundlePlatformName(member(information, "DTPlatformName"));
    return !name || *name == "macosx" || !nonMacPlatformNames().contains(*name);
}

bool hasBundleExecutable(const std::string& bundleURL,
                         const std::optional<platform::PropertyDictionary>& information,
                         const FileManager& fileManager) {
    const auto* value = member(information, "CFBundleExecutable");
    const auto* text = value ? value->get<std::string>() : nullptr;
    auto executable = text ? platform::trimmingWhitespaceAndNewlines(*text) : std::string();
    if (executable.empty()) {
        return false;
    }
    auto path = platform::appendingPathComponent(
        platform::appendingPathComponent(bundleURL, "Contents/MacOS"), executable);
    bool isDirectory = false;
    return fileManager.fileExistsFollowingLinks(path, &isDirectory) && !isDirectory;
}

std::optional<std::string> existingDirectoryURL(const std::string& url,
                                                const FileManager& fileManager) {
    auto path = platform::standardizedPath(url);
    bool isDirectory = false;
    if (path.empty() || !fileManager.fileExistsFollowingLinks(path, &isDirectory) || !isDirectory) {
        return std::nullopt;
    }
    return path;
}

std::vector<std::string> visibleSubfolderURLs(const std::string& folder,
                                              const FileManager& fileManager) {
    auto existing = existingDirectoryURL(folder, fileManager);
    if (!existing) {
        return {};
    }
    auto contents = fileManager.contentsOfDirectory(*existing);
    if (contents.error) {
        return {};
    }
    std::vector<std::string> folders;
    for (const auto& entry : contents.paths) {
        if (platform::lastPathComponent(entry).starts_with('.')) {
            continue;
        }
        if (auto subfolder = existingDirectoryURL(entry, fileManager)) {
            folders.push_back(*subfolder);
        }
    }
    return folders;
}

std::vector<std::string> buildProductsFolderURLs(const std::string& folder,
                                                 const FileManager& fileManager) {
    std::vector<std::string> kept;
    std::unordered_set<std::string> seen;
    auto consider = [&](const std::string& candidate) {
        if (auto existing = existingDirectoryURL(candidate, fileManager)) {
            appendNew(kept, seen, *existing);
        }
    };
    for (const auto& project : visibleSubfolderURLs(folder, fileManager)) {
        consider(platform::appendingPathComponent(project, "Build/Products"));
        consider(platform::appendingPathComponent(project, "build/Build/Products"));
        auto derivedData = platform::appendingPathComponent(project, "DerivedData");
        for (const auto& derived : visibleSubfolderURLs(derivedData, fileManager)) {
            consider(platform::appendingPathComponent(derived, "Build/Products"));
            consider(platform::appendingPathComponent(derived, "Index.noindex/Build/Products"));
        }
    }
    return kept;
}

std::vector<std::string> buildProductApplicationURLs(const std::string& folder,
                                                     const FileManager& fileManager) {
    if (!existingDirectoryURL(folder, fileManager)) {
        return {};
    }
    std::vector<std::string> bundles;
    std::unordered_set<std::string> seen;
    for (const auto& products : buildProductsFolderURLs(folder, fileManager)) {
        for (const auto& bundle : enumerateApplicationBundles(products, fileManager, 2)) {
            appendNew(bundles, seen, platform::canonicalPath(bundle));
        }
    }
    return bundles;
}

std::vector<std::string> developerBuildApplicationURLs(const std::vector<std::string>& folders,
                                                       const FileManager& fileManager) {
    std::vector<std::string> bundles;
    std::unordered_set<std::string> seenFolders;
    std::unordered_set<std::string> seenBundles;
    for (const auto& folder : folders) {
        if (!seenFolders.insert(platform::standardizedPath(folder)).second) {
            continue;
        }
        for (const auto& bundle : buildProductApplicationURLs(folder, fileManager)) {
            appendNew(bundles, seenBundles, bundle);
        }
    }
    return bundles;
}

} // namespace tarvello
