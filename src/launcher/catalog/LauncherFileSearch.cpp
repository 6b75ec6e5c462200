#include "launcher/catalog/LauncherFileSearch.h"

#include "foundation/LauncherFileExtensions.h"
#include "platform/fs/Paths.h"
#include "platform/fs/StandardFolders.h"
#include "platform/text/Folding.h"
#include "platform/text/Graphemes.h"
#include "platform/text/Trimming.h"
#include "platform/text/UTF8.h"
#include "runtime/MainBundle.h"

#include <algorithm>
#include <filesystem>

namespace tarvello::LauncherFileSearch {

namespace {

std::vector<std::string> splitAtWhitespace(std::string_view text) {
    std::vector<std::string> words;
    std::u32string word;
    for (char32_t scalar : platform::decodeUTF8(text)) {
        if (platform::isWhitespaceOrNewline(scalar)) {
            if (!word.empty()) {
                words.push_back(platform::encodeUTF8(word));
                word.clear();
            }
        } else {
            word.push_back(scalar);
        }
    }
    if (!word.empty()) {
        words.push_back(platform::encodeUTF8(word));
    }
    return words;
}

// Every scalar below 128 (a carriage return and line feed pair included).
bool isASCII(std::string_view word) {
    return std::all_of(word.begin(), word.end(),
                       [](char byte) { return static_cast<unsigned char>(byte) < 0x80; });
}

std::string contentClause(std::string_view word) {
    return "kMDItemTextContent = \"" + escapedPredicateValue(word) + "*\"cdw";
}

std::string joinedClauses(const std::vector<std::string>& clauses) {
    std::string joined;
    for (const auto& clause : clauses) {
        if (!joined.empty()) {
            joined += " && ";
        }
        joined += clause;
    }
    return joined;
}

std::string lowercasedExtension(std::string_view path) {
    return platform::lowercased(platform::pathExtension(path));
}

bool isInsideProtectedLocation(std::string_view path) {
    if (platform::isPathInside(path, userLibraryPath())) {
        return true;
    }
    return std::any_of(protectedSystemRoots().begin(), protectedSystemRoots().end(),
                       [&](const std::string& root) { return platform::isPathInside(path, root); });
}

bool isHiddenBookkeepingName(std::string_view component) {
    return component == ".DS_Store" || component == ".localized" || component == "Icon\r" ||
           component.starts_with("._");
}

} // namespace

const NameSet& developerFolderNames() {
    static const NameSet set = {".git",
                                ".svn",
                                ".hg",
                                ".idea",
                                ".vscode",
                                ".vs",
                                "node_modules",
                                "bower_components",
                                "jspm_packages",
                                ".next",
                                ".nuxt",
                                ".svelte-kit",
                                ".astro",
                                ".turbo",
                                ".parcel-cache",
                                ".angular",
                                ".yarn",
                                ".pnpm-store",
                                ".nyc_output",
                                "__pycache__",
                                ".venv",
                                "venv",
                                ".tox",
                                ".nox",
                                ".mypy_cache",
                                ".pytest_cache",
                                ".ruff_cache",
                                ".eggs",
                                "htmlcov",
                                "target",
                                "vendor",
                                ".dart_tool",
                                ".pub-cache",
                                ".gradle",
                                ".mvn",
                                "DerivedData",
                                ".build",
                                "Pods",
                                "Carthage",
                                "SwiftExplicitPrecompiledModules",
                                ".swiftpm",
                                ".terraform",
                                "cmake-build-debug",
                                "cmake-build-release",
                                "Caches",
                                ".cache",
                                ".sass-cache",
                                "coverage",
                                "dist",
                                "build",
                                "out",
                                ".Trash",
                                ".Trashes"};
    return set;
}

const NameSet& hiddenHomeFolderNames() {
    static const NameSet set = {".cache", ".npm",    ".cargo",     ".rustup", ".gradle",
                                ".m2",    ".docker", ".android",   ".gem",    ".nvm",
                                ".pyenv", ".rbenv",  ".cocoapods", ".vscode"};
    return set;
}

const NameSet& hiddenHomeFolderStems() {
    static const NameSet set = {"tmp", "temp", "cache", "caches", "logs", "log", "run"};
    return set;
}

const NameSet& buildProductsFolderNames() {
    static const NameSet set = {"Products", "Intermediates.noindex"};
    return set;
}

const NameSet& buildFolderNames() {
    static const NameSet set = {"Build", "build", "DerivedData"};
    return set;
}

const NameSet& executableTypeIdentifiers() {
    static const NameSet set = {"public.unix-executable", "public.executable"};
    return set;
}

const std::vector<std::string>& protectedSystemRoots() {
    static const std::vector<std::string> roots = {"/System", "/Library", "/private", "/usr",
                                                   "/bin",    "/sbin",    "/opt",     "/cores"};
    return roots;
}

const std::string& userLibraryPath() {
    static const std::string path = platform::appendingPathComponent(
        platform::standardizedPath(platform::StandardFolders::home()), "Library");
    return path;
}

const std::string& ownBundlePath() {
    // SEAM: there is no bundle on Linux; the running executable stands in for it until the
    // platform names the program's own location.
    static const std::string path = [] {
        auto executable = MainBundle::executablePath();
        return executable ? platform::standardizedPath(*executable) : std::string();
    }();
    return path;
}

std::vector<std::string> queryWords(std::string_view query) {
    return splitAtWhitespace(platform::trimmingWhitespaceAndNewlines(query));
}

std::vector<std::string> normalizedQueryTerms(std::string_view query) {
    return splitAtWhitespace(platform::foldedForSearch(query));
}

std::string escapedPredicateValue(std::string_view word) {
    std::string escaped;
    escaped.reserve(word.size());
    for (char byte : word) {
        if (byte == '\\' || byte == '"' || byte == '*' || byte == '?') {
            escaped.push_back('\\');
        }
        escaped.push_back(byte);
    }
    return escaped;
}

std::string nameClause(std::string_view word) {
    const auto value = escapedPredicateValue(word);
    if (isASCII(word)) {
        return "(kMDItemDisplayName = \"" + value + "*\"cdw || kMDItemFSName = \"" + value +
               "*\"cdw)";
    }
    return "(kMDItemDisplayName = \"*" + value + "*\"cd || kMDItemFSName = \"*" + value + "*\"cd)";
}

std::optional<SpotlightPredicates> spotlightPredicates(std::string_view query) {
    const auto words = queryWords(query);
    if (words.empty()) {
        return std::nullopt;
    }
    SpotlightPredicates predicates;
    const bool singleASCIICharacter =
        words.size() == 1 && platform::graphemeCount(words[0]) == 1 && isASCII(words[0]);
    if (!singleASCIICharacter) {
        std::vector<std::string> clauses;
        for (const auto& word : words) {
            clauses.push_back(nameClause(word));
        }
        predicates.namePredicate = joinedClauses(clauses);
    }
    std::vector<std::string> contentClauses;
    bool hasLongWord = false;
    for (const auto& word : words) {
        const bool isLong = platform::graphemeCount(word) >= 2;
        hasLongWord = hasLongWord || isLong;
        contentClauses.push_back(isLong ? contentClause(word) : nameClause(word));
    }
    if (hasLongWord) {
        predicates.contentPredicate = joinedClauses(contentClauses);
    }
    return predicates;
}

std::vector<std::string> protectedScopePaths(const std::vector<std::string>& scopes) {
    std::vector<std::string> paths;
    for (const auto& scope : scopes) {
        auto path = platform::standardizedPath(scope);
        if (isInsideProtectedLocation(path)) {
            paths.push_back(std::move(path));
        }
    }
    return paths;
}

bool isProtectedSystemPath(std::string_view path) {
    return isInsideProtectedLocation(path);
}

bool isBuildProductsPath(const std::vector<std::string>& components) {
    for (std::size_t i = 0; i + 1 < components.size(); ++i) {
        if (components[i] == "Build" && buildProductsFolderNames().contains(components[i + 1])) {
            return true;
        }
    }
    return false;
}

bool isDerivedDataProductsPath(std::string_view folderName,
                               const std::vector<std::string>& childNames) {
    if (!buildFolderNames().contains(std::string(folderName))) {
        return false;
    }
    return std::any_of(childNames.begin(), childNames.end(), [](const std::string& name) {
        return name == "Products" || name.ends_with(".noindex") || name.ends_with(".build");
    });
}

bool isEligibleResultURL(std::string_view url, bool isPackage, bool hasHiddenName,
                         const std::vector<std::string>& protectedScopePaths, bool allowsHiddenPath,
                         const NameSet& excludedNames) {
    if (!url.starts_with('/')) {
        return false; // not a file URL
    }
    if (hasHiddenName && !allowsHiddenPath) {
        return false;
    }
    const auto path = platform::standardizedPath(url);
    const auto components = platform::pathComponents(path);
    if (std::any_of(components.begin(), components.end(), isHiddenBookkeepingName)) {
        return false;
    }
    for (const auto& component : components) {
        if (!allowsHiddenPath && component != "/" && component.starts_with('.')) {
            return false;
        }
        if (excludedNames.contains(component) || component.ends_with(".build")) {
            return false;
        }
    }
    if (isBuildProductsPath(components)) {
        return false;
    }
    // Nothing inside an application, bundle, installer package or plug-in is offered.
    for (std::size_t i = 0; i + 1 < components.size(); ++i) {
        if (makeLauncherExcludedFileExtensionSet().contains(lowercasedExtension(components[i]))) {
            return false;
        }
    }
    const bool insideAddedProtectedFolder =
        std::any_of(protectedScopePaths.begin(), protectedScopePaths.end(),
                    [&](const std::string& scope) { return platform::isPathInside(path, scope); });
    if (!insideAddedProtectedFolder && isProtectedSystemPath(path)) {
        return false;
    }
    if (platform::isPathInside(path, ownBundlePath())) {
        return false;
    }
    const auto extension = lowercasedExtension(path);
    if (makeLauncherExcludedFileExtensionSet().contains(extension)) {
        return false;
    }
    return !isPackage || makeLauncherProjectBundleExtensionSet().contains(extension);
}

} // namespace tarvello::LauncherFileSearch
