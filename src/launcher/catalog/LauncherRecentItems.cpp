#include "launcher/catalog/LauncherRecentItems.h"

#include "foundation/LauncherFileExtensions.h"
#include "launcher/catalog/LauncherFileServices.h"
#include "launcher/catalog/LauncherMetadataRecentDocuments.h"
#include "platform/desktop/UniformTypes.h"
#include "platform/fs/FileOperations.h"
#include "platform/fs/FileStatus.h"
#include "platform/fs/Paths.h"
#include "platform/text/Folding.h"
#include "platform/text/StringComparison.h"
#include "platform/text/Trimming.h"

#include <algorithm>
#include <climits>
#include <map>
#include <set>

namespace tarvello {

using platform::Date;

std::optional<LauncherRecentItemResourceValues>
readRecentItemResourceValues(const std::string& path) {
    auto status = platform::fileStatus(path, platform::LinkHandling::noFollow);
    if (!status) {
        return std::nullopt;
    }
    const auto name = platform::lastPathComponent(path);
    const auto extension = platform::pathExtension(path);
    return LauncherRecentItemResourceValues{
        .contentModificationDate = status->modificationDate,
        .isDirectory = status->isDirectory(),
        .isExecutable = !status->isSymbolicLink() && platform::isExecutableByCurrentUser(path),
        .isHidden = name.starts_with("."),
        .isPackage = status->isDirectory() && !extension.empty() &&
                     platform::UniformType::forExtension(extension, "public.directory").isPackage(),
        .isRegularFile = status->isRegularFile(),
        .isSymbolicLink = status->isSymbolicLink(),
        .localizedName = name,
        .name = name,
    };
}

std::string recentItemTitle(const std::string& url,
                            const LauncherRecentItemResourceValues& values) {
    if (auto localized = platform::trimmingWhitespaceAndNewlines(values.localizedName);
        !localized.empty()) {
        return localized;
    }
    if (auto name = platform::trimmingWhitespaceAndNewlines(values.name); !name.empty()) {
        return name;
    }
    return platform::lastPathComponent(url);
}

namespace {

using Order = std::map<std::string, int>;

bool hasShownExtension(const std::string& url, bool isPackage) {
    const auto extension = platform::lowercased(platform::pathExtension(url));
    if (makeLauncherExcludedFileExtensionSet().contains(extension)) {
        return false;
    }
    return !isPackage || makeLauncherProjectBundleExtensionSet().contains(extension);
}

// What lstat shows even when the other values cannot be read: links and executable files
// never become items.
bool isLinkOrExecutableFile(const std::string& path) {
    auto status = platform::fileStatus(path, platform::LinkHandling::noFollow);
    return status && (status->isSymbolicLink() ||
                      (status->isRegularFile() && (status->permissions & 0111) != 0));
}

int positionIn(const Order& order, const std::string& path) {
    auto found = order.find(path);
    return found == order.end() ? INT_MAX : found->second;
}

struct FolderCandidate {
    std::string url;
    std::optional<Date> date;
};

// One call's state.
class RecentItemsBuilder {
public:
    RecentItemsBuilder(const LauncherRecentItemSources& sources,
                       const LauncherRecentItemResourceReader& readValues)
        : sources_(sources), readValues_(readValues), files_(LauncherFileServices::current()),
          folders_(files_.accessibleFolders()), exclusionNames_(files_.exclusionNames()) {}

    std::vector<LauncherRecentItem> build() {
        const auto accesses = files_.beginSecurityScopedAccess(folders_.user);
        for (std::size_t index = 0; index < sources_.urls.size(); ++index) {
            consider(sources_.urls[index], static_cast<int>(index));
        }
        auto items = assemble();
        files_.endSecurityScopedAccess(accesses);
        return items;
    }

private:
    void consider(const std::string& url, int position) {
        const auto path = platform::standardizedPath(url);
        if (!seen_.insert(path).second || hasExcludedPathComponent(path, exclusionNames_)) {
            return;
        }
        candidateOrder_[path] = position;
        auto document = sources_.documentsByPath.find(path);
        std::optional<Date> documentDate;
        if (document != sources_.documentsByPath.end()) {
            documentDate = document->second.date;
        }
        if (!files_.isURLWithinAccessibleFolders(path, folders_) ||
            files_.isInsideDeveloperBuildFolder(path, verdicts_) || !platform::fileExists(path)) {
            return;
        }
        if (auto values = readValues_(path)) {
            considerReadable(path, *values, documentDate);
        } else if (document != sources_.documentsByPath.end()) {
            considerUnreadable(path, document->second);
        }
    }

    void considerReadable(const std::string& path, const LauncherRecentItemResourceValues& values,
                          std::optional<Date> documentDate) {
        if (values.isHidden) {
            return;
        }
        if (values.isDirectory && !values.isPackage) {
            noteFolder(path, documentDate, true);
            return;
        }
        if (values.isAliasFile || values.isSymbolicLink ||
            !hasShownExtension(path, values.isPackage) ||
            (!values.isPackage && values.isExecutable)) {
            return;
        }
        auto date = documentDate ? documentDate : values.contentModificationDate;
        addFile({recentItemTitle(path, values), path, LauncherRecentItem::Kind::file, date, {}});
    }

    void considerUnreadable(const std::string& path,
                            const LauncherMetadataRecentDocument& document) {
        if (document.isHidden) {
            return;
        }
        if (document.isDirectory && !document.isPackage) {
            noteFolder(path, document.date, true);
            return;
        }
        if (!hasShownExtension(path, document.isPackage) || isLinkOrExecutableFile(path)) {
            return;
        }
        addFile({platform::lastPathComponent(path),
                 path,
                 LauncherRecentItem::Kind::file,
                 document.date,
                 {}});
    }

    void addFile(LauncherRecentItem item) {
        noteFolder(platform::deletingLastPathComponent(item.url), item.lastUsedAt, false);
        fileItems_.push_back(std::move(item));
    }

    void noteFolder(const std::string& folder, std::optional<Date> date, bool isListed) {
        const auto path = platform::standardizedPath(folder);
        if (!isListed && seen_.contains(path)) {
            return; // the folder was a candidate of its own: its own date stands
        }
        auto [found, added] = folderCandidates_.try_emplace(path, FolderCandidate{folder, date});
        if (!added && date && (!found->second.date || *date > *found->second.date)) {
            found->second.date = date;
        }
    }

    std::optional<LauncherRecentItem> folderItem(const FolderCandidate& candidate) {
        const auto path = platform::standardizedPath(candidate.url);
        const bool isAccessible = files_.isURLWithinAccessibleFolders(path, folders_);
        if (!isAccessible && !candidate.date) {
            return std::nullopt;
        }
        const bool exists = platform::fileExists(path);
        if (auto values = exists ? readValues_(path) : std::nullopt) {
            if (values->isHidden || !values->isDirectory || values->isPackage) {
                return std::nullopt;
            }
            auto date = candidate.date ? candidate.date : values->contentModificationDate;
            return LauncherRecentItem{
                recentItemTitle(path, *values), path, LauncherRecentItem::Kind::folder, date, {}};
        }
        if ((exists || !isAccessible) && candidate.date) {
            return LauncherRecentItem{platform::lastPathComponent(path),
                                      path,
                                      LauncherRecentItem::Kind::folder,
                                      candidate.date,
                                      {}};
        }
        return std::nullopt;
    }

    bool isOrderedBefore(const LauncherRecentItem& left, const LauncherRecentItem& right) const {
        if (left.lastUsedAt != right.lastUsedAt) {
            if (!left.lastUsedAt || !right.lastUsedAt) {
                return left.lastUsedAt.has_value();
            }
            return *left.lastUsedAt > *right.lastUsedAt;
        }
        const auto leftPath = platform::standardizedPath(left.url);
        const auto rightPath = platform::standardizedPath(right.url);
        for (const auto* order : {&sources_.recentOrder, &candidateOrder_}) {
            auto leftPosition = positionIn(*order, leftPath);
            auto rightPosition = positionIn(*order, rightPath);
            if (leftPosition != rightPosition) {
                return leftPosition < rightPosition;
            }
        }
        return platform::localizedStandardCompare(left.title, right.title) < 0;
    }

    void sortAndCut(std::vector<LauncherRecentItem>& items, std::size_t limit) const {
        std::stable_sort(items.begin(), items.end(), [this](const auto& left, const auto& right) {
            return isOrderedBefore(left, right);
        });
        if (items.size() > limit) {
            items.resize(limit);
        }
    }

    std::vector<LauncherRecentItem> assemble() {
        std::vector<LauncherRecentItem> folderItems;
        for (const auto& [path, candidate] : folderCandidates_) {
            if (auto item = folderItem(candidate)) {
                folderItems.push_back(std::move(*item));
            }
        }
        sortAndCut(fileItems_, recentFileItemLimit);
        folderItems = withoutFoldersHoldingItems(std::move(folderItems));
        sortAndCut(folderItems, recentFolderItemLimit);
        auto items = std::move(fileItems_);
        items.insert(items.end(), folderItems.begin(), folderItems.end());
        sortAndCut(items, recentItemLimit);
        return items;
    }

    // A folder holding a shown file or another shown folder stands back for it.
    std::vector<LauncherRecentItem>
    withoutFoldersHoldingItems(std::vector<LauncherRecentItem> folders) {
        std::vector<std::string> inner;
        for (const auto& item : fileItems_) {
            inner.push_back(platform::standardizedPath(item.url));
        }
        for (const auto& item : folders) {
            inner.push_back(platform::standardizedPath(item.url));
        }
        std::erase_if(folders, [&](const LauncherRecentItem& folder) {
            const auto prefix = platform::standardizedPath(folder.url) + "/";
            return std::any_of(inner.begin(), inner.end(),
                               [&](const std::string& path) { return path.starts_with(prefix); });
        });
        return folders;
    }

    const LauncherRecentItemSources& sources_;
    const LauncherRecentItemResourceReader& readValues_;
    LauncherFileServices& files_;
    const LauncherAccessibleFolders folders_;
    const std::unordered_set<std::string> exclusionNames_;
    std::set<std::string> seen_;
    Order candidateOrder_;
    std::map<std::string, bool, std::less<>> verdicts_;
    std::map<std::string, FolderCandidate> folderCandidates_;
    std::vector<LauncherRecentItem> fileItems_;
};

} // namespace

std::vector<LauncherRecentItem>
makeRecentItems(const LauncherRecentItemSources& sources,
                const LauncherRecentItemResourceReader& readValues) {
    if (sources.urls.empty()) {
        return {};
    }
    return RecentItemsBuilder(sources, readValues).build();
}

} // namespace tarvello
