#include "launcher/catalog/ApplicationIdentity.h"

#include "launcher/catalog/ApplicationBundleInformation.h"
#include "platform/fs/FileStatus.h"
#include "platform/fs/FolderListing.h"
#include "platform/fs/Paths.h"
#include "platform/text/Folding.h"
#include "platform/text/Trimming.h"
#include "platform/text/UTF8.h"

#include <unordered_set>

namespace tarvello {

namespace {

bool hasApplicationExtension(std::string_view path) {
    return platform::lowercased(platform::pathExtension(path)) == "app";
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

int hexDigitValue(char digit) {
    if (digit >= '0' && digit <= '9') {
        return digit - '0';
    }
    if (digit >= 'a' && digit <= 'f') {
        return digit - 'a' + 10;
    }
    if (digit >= 'A' && digit <= 'F') {
        return digit - 'A' + 10;
    }
    return -1;
}

bool isSchemeCharacter(char character, bool first) {
    bool letter = (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z');
    bool other = (character >= '0' && character <= '9') || character == '+' || character == '-' ||
                 character == '.';
    return letter || (!first && other);
}

// Characters a URL string may not hold unescaped.
bool isForbiddenInURL(char character) {
    auto byte = static_cast<unsigned char>(character);
    return byte <= 0x20 || byte >= 0x7F || character == '"' || character == '<' ||
           character == '>' || character == '\\' || character == '^' || character == '`' ||
           character == '{' || character == '|' || character == '}';
}

std::optional<std::string> percentDecoded(std::string_view text) {
    std::string decoded;
    for (std::size_t index = 0; index < text.size(); ++index) {
        if (text[index] != '%') {
            decoded.push_back(text[index]);
            continue;
        }
        if (index + 2 >= text.size()) {
            return std::nullopt;
        }
        int high = hexDigitValue(text[index + 1]);
        int low = hexDigitValue(text[index + 2]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        decoded.push_back(static_cast<char>(high * 16 + low));
        index += 2;
    }
    if (!platform::isValidUTF8(decoded)) {
        return std::nullopt;
    }
    return decoded;
}

struct ParsedURL {
    std::string scheme;
    std::string path;
};

// "scheme://authority/path?query#fragment"; none when the text is no valid URL.
std::optional<ParsedURL> parseURL(std::string_view text) {
    auto separator = text.find("://");
    if (separator == 0 || separator == std::string_view::npos) {
        return std::nullopt;
    }
    for (std::size_t index = 0; index < separator; ++index) {
        if (!isSchemeCharacter(text[index], index == 0)) {
            return std::nullopt;
        }
    }
    for (char character : text) {
        if (isForbiddenInURL(character)) {
            return std::nullopt;
        }
    }
    auto rest = text.substr(separator + 3);
    auto pathStart = rest.find('/');
    auto path = pathStart == std::string_view::npos ? std::string_view() : rest.substr(pathStart);
    path = path.substr(0, path.find_first_of("?#"));
    auto decoded = percentDecoded(path);
    if (!decoded) {
        return std::nullopt;
    }
    return ParsedURL{platform::lowercased(text.substr(0, separator)), *decoded};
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
    if (!hasApplicationExtension(applicationURL)) {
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

std::vector<std::string> wrappedApplicationBundleURLs(std::string_view applicationURL) {
    if (!hasApplicationExtension(applicationURL)) {
        return {};
    }
    auto wrapper = platform::appendingPathComponent(applicationURL, "Wrapper");
    if (!platform::isDirectory(wrapper)) {
        return {};
    }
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
    auto resolved = platform::canonicalPath(applicationURL);
    auto identifier = usableIdentifier(bundleIdentifier);
    if (!identifier) {
        identifier = usableIdentifier(bundleIdentifierOfBundle(resolved));
    }
    std::set<std::string> paths{resolved};
    if (auto outer = wrappedApplicationOuterBundleURL(resolved);
        outer && bundleIdentifierMatches(*outer, identifier)) {
        paths.insert(*outer);
    }
    for (const auto& inner : wrappedApplicationBundleURLs(resolved)) {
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
        auto url = parseURL(trimmed);
        if (!url || url->scheme != "file") {
            return std::nullopt;
        }
        path = url->path;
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
