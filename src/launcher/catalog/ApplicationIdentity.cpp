#include "launcher/catalog/ApplicationIdentity.h"

#include "launcher/catalog/ApplicationBundleInformation.h"
#include "platform/fs/FileStatus.h"
#include "platform/fs/FolderListing.h"
#include "platform/fs/Paths.h"
#include "platform/fs/URL.h"
#include "platform/text/Folding.h"
#include "platform/text/Trimming.h"
#include "platform/text/UTF8.h"

#include <unordered_set>

namespace tarvello {

namespace {

// Asked several times of every catalog item: ASCII case folding gives the same answer without
// ICU, and an extension this short is held without an allocation.
bool hasApplicationExtension(std::string_view path) {
    const auto extension = platform::pathExtension(path);
    return extension.size() == 3 && (extension[0] | 0x20) == 'a' && (extension[1] | 0x20) == 'p' &&
           (extension[2] | 0x20) == 'p';
}

// Trimmed; none when nothing is left.
std::optional<std::string> usableIdentifier(const std::optional<std::string>& identifier) {
    if (!identifier) {
        return std::nullopt;
    }
    auto trimmed = platform::trimmingWhitespaceAndNewlines(*identifier);
    return trimmed.empty() ? std::nullopt : std::optional(trimmed);
}

const platform::PropertyValue* member(const platform::PropertyValue& value, const char* key) {
    const auto* dictionary = value.get<platform::PropertyDictionary>();
    if (!dictionary) {
        return nullptr;
    }
    auto found = dictionary->find(key);
    return found == dictionary->end() ? nullptr : &found->second;
}

} // namespace

std::vector<LauncherApplicationItem>
uniqueApplicationItemsBySelectionKey(const std::vector<LauncherApplicationItem>& first,
                                     const std::vector<LauncherApplicationItem>& second) {
    std::unordered_set<std::string> seen;
    std::vector<LauncherApplicationItem> unique;
    for (const auto* list : {&first, &second}) {
        for (const auto& item : *list) {
            if (seen.insert(item.selectionKey()).second) {
                unique.push_back(item);
            }
        }
    }
    return unique;
}

std::optional<std::string> wrappedApplicationOuterBundleURL(std::string_view applicationURL) {
    // A wrapped application's path holds "/Wrapper/" whatever its slashes: most paths are passed
    // over without taking them apart.
    if (applicationURL.find("/Wrapper/") == std::string_view::npos ||
        !hasApplicationExtension(applicationURL)) {
        return std::nullopt;
    }
    auto wrapper = platform::deletingLastPathComponent(applicationURL);
    if (platform::lastPathComponent(wrapper) != "Wrapper") {
        return std::nullopt;
    }
    auto outer = platform::deletingLastPathComponent(wrapper);
    if (!hasApplicationExtension(outer)) {
        return std::nullopt;
    }
    return outer;
}

std::set<std::string> applicationPathVariants(std::string_view applicationURL) {
    auto standardized = platform::standardizedPath(applicationURL);
    std::set<std::string> variants{standardized};
    if (auto outer = wrappedApplicationOuterBundleURL(standardized)) {
        variants.insert(platform::standardizedPath(*outer));
    }
    return variants;
}

bool isApplicationBundleDirectory(std::string_view url) {
    if (!hasApplicationExtension(url)) {
        return false;
    }
    auto status = platform::fileStatus(std::string(url), platform::LinkHandling::noFollow);
    // On this platform a package is a folder, so the folder test covers both.
    return status && status->isDirectory();
}

std::vector<std::string> wrappedApplicationBundleURLs(std::string_view applicationURL,
                                                      CanonicalPathResolver* resolver) {
    if (!hasApplicationExtension(applicationURL)) {
        return {};
    }
    // Most applications have none: the resolver looks from their open folder, and no path is
    // built for them.
    const bool hasWrapper =
        resolver
            ? resolver->isDirectoryInside(applicationURL, "Wrapper")
            : platform::isDirectory(platform::appendingPathComponent(applicationURL, "Wrapper"));
    if (!hasWrapper) {
        return {};
    }
    auto wrapper = platform::appendingPathComponent(applicationURL, "Wrapper");
    auto entries = platform::contentsOfFolder(wrapper, {.skipsHiddenFiles = true});
    if (!entries) {
        return {};
    }
    std::vector<std::string> bundles;
    for (const auto& entry : *entries) {
        if (isApplicationBundleDirectory(entry.path)) {
            bundles.push_back(entry.path);
        }
    }
    return bundles;
}

bool bundleIdentifierMatches(std::string_view bundleURL,
                             const std::optional<std::string>& identifier) {
    if (!identifier) {
        return true;
    }
    auto declared = usableIdentifier(bundleIdentifierOfBundle(std::string(bundleURL)));
    return !declared || *declared == *identifier;
}

std::set<std::string>
equivalentApplicationPaths(std::string_view applicationURL,
                           const std::optional<std::string>& bundleIdentifier) {
    return equivalentApplicationPathsOfCanonicalPath(platform::canonicalPath(applicationURL),
                                                     bundleIdentifier);
}

std::set<std::string>
equivalentApplicationPathsOfCanonicalPath(const std::string& resolved,
                                          const std::optional<std::string>& bundleIdentifier,
                                          CanonicalPathResolver* resolver) {
    std::set<std::string> paths{resolved};
    auto outer = wrappedApplicationOuterBundleURL(resolved);
    auto inners = wrappedApplicationBundleURLs(resolved, resolver);
    // Most bundles neither wrap nor are wrapped: their own information is then never read.
    if (!outer && inners.empty()) {
        return paths;
    }
    auto identifier = usableIdentifier(bundleIdentifier);
    if (!identifier) {
        identifier = usableIdentifier(bundleIdentifierOfBundle(resolved));
    }
    if (outer && bundleIdentifierMatches(*outer, identifier)) {
        paths.insert(*outer);
    }
    for (const auto& inner : inners) {
        if (!identifier || usableIdentifier(bundleIdentifierOfBundle(inner)) == identifier) {
            paths.insert(inner);
        }
    }
    return paths;
}

std::optional<std::string> dockTileApplicationURL(std::string_view urlString) {
    auto trimmed = platform::trimmingWhitespaceAndNewlines(urlString);
    if (trimmed.empty()) {
        return std::nullopt;
    }
    std::string path;
    if (trimmed.find("://") != std::string::npos) {
        auto url = platform::URL::parse(trimmed);
        if (!url || !url->isFileURL()) {
            return std::nullopt;
        }
        path = url->path();
        // Escapes that decode to no text name no file.
        if (!platform::isValidUTF8(path)) {
            return std::nullopt;
        }
    } else {
        path = platform::absolutePath(trimmed);
    }
    auto standardized = platform::standardizedPath(path);
    if (!hasApplicationExtension(standardized)) {
        return std::nullopt;
    }
    return standardized;
}

std::vector<std::string> dockPersistentApplicationURLs(const platform::PropertyArray& entries) {
    std::vector<std::string> urls;
    std::unordered_set<std::string> seen;
    for (const auto& entry : entries) {
        const auto* tile = member(entry, "tile-data");
        const auto* file = tile ? member(*tile, "file-data") : nullptr;
        const auto* text = file ? member(*file, "_CFURLString") : nullptr;
        const auto* urlString = text ? text->get<std::string>() : nullptr;
        if (!urlString) {
            continue;
        }
        if (auto url = dockTileApplicationURL(*urlString); url && seen.insert(*url).second) {
            urls.push_back(*url);
        }
    }
    return urls;
}

std::set<std::string> dockPersistentApplicationPaths(const platform::PropertyArray& entries) {
    std::set<std::string> paths;
    for (const auto& url : dockPersistentApplicationURLs(entries)) {
        if (auto path = platform::canonicalPath(url); !path.empty()) {
            paths.insert(path);
        }
    }
    return paths;
}

} // namespace tarvello
