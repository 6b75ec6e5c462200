#include "platform/linux/LinuxFileWalk.h"

#include "platform/desktop/UniformTypes.h"
#include "platform/fs/Paths.h"
#include "platform/text/CurrentLocale.h"
#include "platform/text/Folding.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvello::platform {

namespace {

constexpr int folderOpenFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;

std::string asciiLowercased(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

std::optional<std::string> resolvedPath(const std::string& path) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) {
        return std::nullopt;
    }
    std::string result(resolved);
    std::free(resolved);
    return result;
}

Date modificationDate(const struct stat& status) {
    return Date::fromUnixTime(static_cast<double>(status.st_mtim.tv_sec) +
                              static_cast<double>(status.st_mtim.tv_nsec) / 1e9);
}

class Walk {
public:
    Walk(const std::string& root, const LinuxFileWalkRules& rules,
         const std::map<std::string, Date>& lastUsed)
        : root_(standardizedPath(root)), rules_(rules), lastUsed_(lastUsed),
          turkicCasing_(usesTurkicCasing(currentLocaleIdentifier())) {}

    std::vector<MetadataItem> run() {
        // A scope that is itself a link (a home or Documents folder elsewhere) is resolved once;
        // its items keep the scope's own path, and links inside it are never followed. A link to
        // the file system's root is no folder to search.
        const auto resolved = resolvedPath(root_);
        if (!resolved || (*resolved == "/" && root_ != "/")) {
            return {};
        }
        const int descriptor = ::open(resolved->c_str(), folderOpenFlags);
        if (descriptor < 0) {
            return {};
        }
        struct stat status {};
        if (::fstat(descriptor, &status) != 0) {
            ::close(descriptor);
            return {};
        }
        device_ = status.st_dev;
        walkFolder(descriptor, root_, lastPathComponent(root_), 1);
        std::sort(items_.begin(), items_.end(),
                  [](const MetadataItem& a, const MetadataItem& b) { return a.path < b.path; });
        return std::move(items_);
    }

private:
    bool isFull() const { return items_.size() >= rules_.maximumItems; }

    bool isRefusedName(const std::string& name, const std::string& parentName) const {
        if (name.starts_with('.') || name.ends_with(".build") ||
            rules_.excludedNames.contains(name)) {
            return true;
        }
        if (parentName == "Build" && (name == "Products" || name == "Intermediates.noindex")) {
            return true;
        }
        const auto extension = asciiLowercased(pathExtension(name));
        return !extension.empty() && rules_.excludedExtensions.contains(extension);
    }

    bool isInRefusedRoot(const std::string& path) const {
        return std::any_of(rules_.protectedRoots.begin(), rules_.protectedRoots.end(),
                           [&](const std::string& root) {
                               return isPathInside(path, root) && !isPathInside(root_, root);
                           });
    }

    // Takes ownership of `descriptor`.
    void walkFolder(int descriptor, const std::string& path, const std::string& name,
                    std::size_t depth) {
        DIR* folder = ::fdopendir(descriptor);
        if (folder == nullptr) {
            ::close(descriptor);
            return;
        }
        while (const dirent* entry = ::readdir(folder)) {
            if (isFull()) {
                break;
            }
            const std::string childName = entry->d_name;
            if (childName == "." || childName == ".." || isRefusedName(childName, name)) {
                continue;
            }
            visit(::dirfd(folder), appendingPathComponent(path, childName), childName, depth);
        }
        ::closedir(folder);
    }

    void visit(int parent, const std::string& path, const std::string& name, std::size_t depth) {
        struct stat status {};
        if (::fstatat(parent, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            status.st_dev != device_ || isInRefusedRoot(path)) {
            return;
        }
        if (S_ISDIR(status.st_mode)) {
            const auto& type = typeOf(pathExtension(name), true);
            const bool isPackage = type.identifier != "public.folder";
            add(path, name, status, type);
            if (!isPackage && depth < rules_.maximumDepth) {
                const int child = ::openat(parent, name.c_str(), folderOpenFlags);
                if (child >= 0) {
                    walkFolder(child, path, name, depth + 1);
                }
            }
        } else if (S_ISREG(status.st_mode)) {
            const auto extension = pathExtension(name);
            if (extension.empty() && (status.st_mode & 0111) != 0) {
                add(path, name, status, typeNamed("public.unix-executable"));
            } else if (extension.empty()) {
                add(path, name, status, typeNamed("public.data"));
            } else {
                add(path, name, status, typeOf(extension, false));
            }
        }
        // Links, FIFOs, sockets and devices are not indexed.
    }

    struct ItemType {
        std::string identifier;
        std::vector<std::string> tree;
    };

    static ItemType itemType(const UniformType& type) {
        return {type.identifier(), type.typeTree()};
    }

    const ItemType& typeNamed(const std::string& identifier) {
        auto found = typesByName_.find(identifier);
        if (found == typesByName_.end()) {
            found =
                typesByName_.emplace(identifier, itemType(*UniformType::withIdentifier(identifier)))
                    .first;
        }
        return found->second;
    }

    // Types repeat across a tree: each extension is looked up once a walk.
    const ItemType& typeOf(const std::string& extension, bool isFolder) {
        auto& types = isFolder ? folderTypes_ : fileTypes_;
        const auto key = asciiLowercased(extension);
        auto found = types.find(key);
        if (found == types.end()) {
            if (isFolder) {
                const auto package = UniformType::forExtension(key, "com.apple.package");
                found = types
                            .emplace(key, package.isPackage() ? itemType(package)
                                                              : typeNamed("public.folder"))
                            .first;
            } else {
                found = types.emplace(key, itemType(UniformType::forExtension(key))).first;
            }
        }
        return found->second;
    }

    void add(const std::string& path, const std::string& name, const struct stat& status,
             const ItemType& type) {
        auto lastUsed = lastUsed_.find(path);
        items_.push_back(MetadataItem::make(
            {
                .path = path,
                .displayName = name,
                .lastUsedDate =
                    lastUsed == lastUsed_.end() ? std::nullopt : std::optional(lastUsed->second),
                .contentChangeDate = modificationDate(status),
                .contentType = type.identifier,
                .contentTypeTree = type.tree,
            },
            turkicCasing_));
    }

    std::string root_;
    const LinuxFileWalkRules& rules_;
    const std::map<std::string, Date>& lastUsed_;
    bool turkicCasing_;
    dev_t device_ = 0;
    std::vector<MetadataItem> items_;
    std::map<std::string, ItemType> typesByName_, folderTypes_, fileTypes_;
};

} // namespace

std::vector<MetadataItem> walkFolderForMetadata(const std::string& folder,
                                                const LinuxFileWalkRules& rules,
                                                const std::map<std::string, Date>& lastUsedDates) {
    return Walk(folder, rules, lastUsedDates).run();
}

} // namespace tarvello::platform
