#include "launcher/catalog/LauncherMetadataRecentDocuments.h"

#include "foundation/LauncherFileExtensions.h"
#include "launcher/catalog/LauncherFileServices.h"
#include "launcher/catalog/LauncherFolderHelpers.h"
#include "platform/desktop/MetadataItem.h"
#include "platform/fs/Paths.h"
#include "platform/text/Folding.h"
#include "platform/text/StringComparison.h"

#include <algorithm>
#include <map>
#include <set>

namespace tarvello {

namespace {

constexpr std::string_view dataVolumePrefix = "/System/Volumes/Data/";

template <class T>
const T* attribute(const platform::PropertyDictionary& record, std::string_view name) {
    auto found = record.find(std::string(name));
    return found == record.end() ? nullptr : found->second.get<T>();
}

std::vector<std::string> contentTypes(const platform::PropertyDictionary& record) {
    std::vector<std::string> types;
    if (const auto* tree = attribute<platform::PropertyArray>(
            record, platform::MetadataAttributes::contentTypeTree)) {
        for (const auto& value : *tree) {
            if (const auto* text = value.get<std::string>()) {
                types.push_back(*text);
            }
        }
    }
    if (const auto* type =
            attribute<std::string>(record, platform::MetadataAttributes::contentType)) {
        types.push_back(*type);
    }
    return types;
}

bool containsAny(const std::vector<std::string>& types,
                 std::initializer_list<std::string_view> wanted) {
    return std::any_of(types.begin(), types.end(), [&](const std::string& type) {
        return std::find(wanted.begin(), wanted.end(), type) != wanted.end();
    });
}

std::optional<LauncherMetadataRecentDocument> document(const platform::PropertyDictionary& record) {
    const auto* path = attribute<std::string>(record, platform::MetadataAttributes::path);
    const auto* date =
        attribute<platform::Date>(record, platform::MetadataAttributes::lastUsedDate);
    if (!path || !date) {
        return std::nullopt;
    }
    std::string plain = *path;
    if (plain.starts_with(dataVolumePrefix)) {
        plain.erase(0, dataVolumePrefix.size() - 1);
    }
    const auto url = platform::standardizedPath(plain);
    const auto types = contentTypes(record);
    const auto name = platform::lastPathComponent(url);
    return LauncherMetadataRecentDocument{
        .url = url,
        .date = *date,
        .isDirectory = containsAny(types, {"public.folder", "public.directory"}),
        .isPackage = containsAny(types, {"public.package", "com.apple.package", "com.apple.bundle",
                                         "com.apple.application-bundle"}),
        .isHidden = name.starts_with("."),
    };
}

bool hasAcceptedExtension(const LauncherMetadataRecentDocument& document) {
    if (document.isDirectory && !document.isPackage) {
        return true;
    }
    const auto extension = platform::lowercased(platform::pathExtension(document.url));
    if (makeLauncherExcludedFileExtensionSet().contains(extension)) {
        return false;
    }
    return !document.isPackage || makeLauncherProjectBundleExtensionSet().contains(extension);
}

} // namespace

bool hasExcludedPathComponent(const std::string& path,
                              const std::unordered_set<std::string>& names) {
    if (names.empty()) {
        return false;
    }
    for (const auto& component : platform::pathComponents(path)) {
        if (names.contains(component)) {
            return true;
        }
    }
    return false;
}

std::vector<LauncherMetadataRecentDocument>
queryMetadataRecentDocuments(const std::vector<std::string>& scopes) {
    if (scopes.empty()) {
        return {};
    }
    auto records = LauncherFileServices::current().runMetadataQuery(
        "kMDItemLastUsedDate == \"*\"", scopes, true, metadataRecentDocumentQueryLimit);
    std::vector<LauncherMetadataRecentDocument> documents;
    std::map<std::string, std::size_t> positions;
    for (const auto& record : records) {
        auto found = document(record);
        if (!found) {
            continue;
        }
        // Results come oldest first, so a repeat is the more recent use of the same file.
        auto [position, added] = positions.try_emplace(found->url, documents.size());
        if (added) {
            documents.push_back(std::move(*found));
        } else if (found->date > documents[position->second].date) {
            documents[position->second] = std::move(*found);
        }
    }
    return documents;
}

std::vector<LauncherMetadataRecentDocument>
filterMetadataRecentDocuments(const std::vector<LauncherMetadataRecentDocument>& documents,
                              const std::unordered_set<std::string>& exclusionNames) {
    auto& files = LauncherFileServices::current();
    std::map<std::string, bool, std::less<>> verdicts;
    std::set<std::string> seen;
    std::vector<LauncherMetadataRecentDocument> kept;
    for (const auto& candidate : documents) {
        const auto path = platform::standardizedPath(candidate.url);
        if (!seen.insert(path).second || candidate.isHidden ||
            files.isInsideDeveloperBuildFolder(path, verdicts) ||
            hasExcludedPathComponent(path, exclusionNames) || !hasAcceptedExtension(candidate)) {
            continue;
        }
        kept.push_back(candidate);
    }
    std::stable_sort(kept.begin(), kept.end(), [](const auto& left, const auto& right) {
        if (left.date != right.date) {
            return left.date > right.date;
        }
        return platform::localizedStandardCompare(platform::standardizedPath(left.url),
                                                  platform::standardizedPath(right.url)) < 0;
    });
    if (kept.size() > metadataRecentDocumentLimit) {
        kept.resize(metadataRecentDocumentLimit);
    }
    return kept;
}

std::vector<LauncherMetadataRecentDocument> fetchMetadataRecentDocuments() {
    auto& files = LauncherFileServices::current();
    const auto folders = files.accessibleFolders();
    const auto guarded = files.protectedDefaultFolders();
    std::vector<std::string> scopes;
    for (const auto& scope : files.fileSearchScopes(folders)) {
        auto path = platform::standardizedPath(scope);
        if (isAllowedByFolderAccess(path, guarded, folders.authorized, folders.user)) {
            scopes.push_back(std::move(path));
        }
    }
    if (scopes.empty()) {
        return {};
    }
    const auto accesses = files.beginSecurityScopedAccess(scopes);
    auto documents =
        filterMetadataRecentDocuments(queryMetadataRecentDocuments(scopes), files.exclusionNames());
    files.endSecurityScopedAccess(accesses);
    return documents;
}

} // namespace tarvello
