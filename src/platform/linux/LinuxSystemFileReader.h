#pragma once

#include "platform/fs/FolderListing.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvello::platform {

// The kernel files one reader reads, under the folder that stands for "/". Files read on every
// sample keep their descriptor and are read again from the start; attributes that live as long
// as their device are read once while the device's folder stays the same. Counts every open,
// folder listings included, in the reader and in one count for the whole program. Not safe for
// concurrent use.
class LinuxSystemFileReader final {
public:
    explicit LinuxSystemFileReader(std::string root = "/");
    ~LinuxSystemFileReader();
    LinuxSystemFileReader(const LinuxSystemFileReader&) = delete;
    LinuxSystemFileReader& operator=(const LinuxSystemFileReader&) = delete;

    const std::string& root() const { return root_; }
    // The root joined with an absolute system path ("/proc/stat").
    std::string path(std::string_view absolutePath) const;

    // Opened, read whole and closed.
    std::optional<std::string> read(const std::string& path);
    std::optional<std::string> readText(const std::string& path);
    std::optional<std::uint64_t> readUnsigned(const std::string& path);

    // Read from the start on a descriptor kept open between calls; reopened once when the read
    // fails.
    std::optional<std::string> readKept(const std::string& path);
    // The trimmed text of a sysfs or proc attribute read on every sample, through a descriptor
    // kept open while it reads (one that was removed reads nothing and is opened anew). Other
    // files are opened each time: one replaced under its name would read its old text.
    std::optional<std::string> readKeptAttribute(const std::string& path);

    // The trimmed text, kept while `folder` is the same folder (by device and inode) as when it
    // was read: a device that goes and comes back under the same name is read anew.
    std::optional<std::string> readUnchanging(const std::string& folder, const std::string& path);
    // As readUnchanging, for what `work` makes of the folder, kept under `key` (a path inside
    // `folder`): facts worked out from several of its files cost one look at the folder.
    std::optional<std::string>
    readUnchanging(const std::string& folder, const std::string& key,
                   const std::function<std::optional<std::string>()>& work);
    // As above, looking at the folder again only when `witness`, a file in it read through
    // readKeptAttribute just before, was opened anew since the last reading: a kernel attribute
    // kept open reads nothing once its device is gone, so one that still reads through the same
    // descriptor belongs to the same device. Without a kept witness the folder is looked at.
    std::optional<std::string>
    readUnchanging(const std::string& folder, const std::string& key,
                   const std::function<std::optional<std::string>()>& work,
                   const std::string& witness);

    // Drops what readUnchanging and readKeptAttribute kept for the entries of `parent` that
    // `present` no longer holds, so devices that come and go (container interfaces, loop disks)
    // leave nothing behind.
    void forgetAbsentFrom(const std::string& parent, const std::vector<FolderEntry>& present);

    // `name` inside `folder`. Once folders are kept, it is opened through a descriptor of the
    // folder kept between calls, so the kernel looks the folder up once (a /proc/<pid> folder
    // read every sample). A kept folder whose process ended is opened anew: the number may have
    // come back as another process.
    std::optional<std::string> readInFolder(const std::string& folder, std::string_view name);
    // As readInFolder; on the proc file system the file's own descriptor stays open too and is
    // read again from the start, so a file read every sample costs one read. A process that
    // ended reads nothing through it, and its folder is then opened anew.
    std::optional<std::string> readKeptInFolder(const std::string& folder, std::string_view name);
    // From now on readInFolder keeps folders, up to a quarter of the descriptors this process
    // may hold; the caller closes those of processes that ended with forgetKeptFolders.
    void keepFolders();
    void forgetKeptFolders(const std::function<bool(const std::string& folder)>& isGone);
    std::size_t keptFolderCount() const { return keptFolders_.size(); }
    // Kept folders and the files kept in them.
    std::size_t keptDescriptorCount() const { return keptDescriptors_; }
    std::size_t unchangingCount() const { return unchanging_.size(); }
    // Files kept by readKept and readKeptAttribute.
    std::size_t keptFileCount() const { return kept_.size(); }

    std::optional<std::vector<FolderEntry>> list(const std::string& path);
    // As list, but the last listing of `path` serves again while `names` (what another source,
    // read anyway, says the folder holds) are the names it held.
    std::optional<std::vector<FolderEntry>> listUnlessRenamed(const std::string& path,
                                                              std::vector<std::string> names);

    std::uint64_t openCount() const { return openCount_; }
    // Every open of every reader of this program.
    static std::uint64_t totalOpenCount();

private:
    struct Kept {
        int descriptor = -1;
        // Which open of this reader it is: another serial is another descriptor.
        std::uint64_t serial = 0;
    };
    struct KeptFolder {
        int descriptor = -1;
        // Only proc files are read afresh through a kept descriptor: a regular file replaced
        // under the same name would read its old text.
        bool keepsFiles = false;
        std::map<std::string, int, std::less<>> files;
    };
    struct FolderIdentity {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t changeSeconds = 0;
        std::int64_t changeNanoseconds = 0;

        bool operator==(const FolderIdentity&) const = default;
    };
    struct Unchanging {
        FolderIdentity folder;
        std::optional<std::string> text;
        // The kept witness's serial when the text was read; 0 without one.
        std::uint64_t witnessSerial = 0;
    };

    std::optional<std::string> readDescriptor(int descriptor);
    std::optional<std::string> readKept(const std::string& path, bool kernelFilesOnly);
    int open(const std::string& path);
    int openAt(int folder, const char* name, int flags);
    void countOpen();
    // Sets errno when it fails.
    std::optional<std::string> readAt(int folder, const std::string& name);
    std::optional<std::string> readInFolder(const std::string& folder, const std::string& name,
                                            bool keepFile);
    std::optional<std::string> readIn(KeptFolder& folder, const std::string& name, bool keepFile);
    KeptFolder openFolder(int descriptor);
    void closeFolder(KeptFolder& folder);

    std::string root_;
    std::map<std::string, Kept, std::less<>> kept_;
    std::map<std::string, Unchanging, std::less<>> unchanging_;
    std::map<std::string, KeptFolder, std::less<>> keptFolders_;
    struct Listing {
        std::vector<std::string> sortedNames;
        std::vector<FolderEntry> entries;
    };
    std::map<std::string, Listing, std::less<>> listings_;
    std::size_t keptFolderLimit_ = 0;
    std::size_t keptFileLimit_ = 0;
    std::size_t keptDescriptors_ = 0;
    std::vector<char> buffer_;
    std::uint64_t openCount_ = 0;
};

} // namespace tarvello::platform
