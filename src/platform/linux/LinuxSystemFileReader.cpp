#include "platform/linux/LinuxSystemFileReader.h"

#include "platform/linux/LinuxSystemFiles.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <utility>

namespace tarvello::platform {

namespace {

constexpr std::size_t readChunk = 16384;

std::atomic<std::uint64_t> programOpenCount{0};

// Kept folder descriptors take at most a quarter of what the process may hold open.
std::size_t keptFolderLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return 256;
    }
    return static_cast<std::size_t>(std::min<rlim_t>(limit.rlim_cur / 4, 16384));
}

std::string_view trimmed(std::string_view text) {
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

} // namespace

LinuxSystemFileReader::LinuxSystemFileReader(std::string root)
    : root_(std::move(root)), keptFileLimit_(keptFolderLimit()) {}

LinuxSystemFileReader::~LinuxSystemFileReader() {
    for (auto& [path, kept] : kept_) {
        ::close(kept.descriptor);
    }
    for (auto& [path, folder] : keptFolders_) {
        closeFolder(folder);
    }
}

std::uint64_t LinuxSystemFileReader::totalOpenCount() {
    return programOpenCount.load(std::memory_order_relaxed);
}

void LinuxSystemFileReader::countOpen() {
    ++openCount_;
    programOpenCount.fetch_add(1, std::memory_order_relaxed);
}

std::string LinuxSystemFileReader::path(std::string_view absolutePath) const {
    return systemPath(root_, absolutePath);
}

int LinuxSystemFileReader::open(const std::string& path) {
    return openAt(AT_FDCWD, path.c_str(), O_RDONLY);
}

int LinuxSystemFileReader::openAt(int folder, const char* name, int flags) {
    countOpen();
    int descriptor;
    do {
        descriptor = ::openat(folder, name, flags | O_CLOEXEC);
    } while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

// Pseudo files report no size: read until the kernel has nothing more. The buffer only grows,
// so a read costs no clearing of memory.
std::optional<std::string> LinuxSystemFileReader::readDescriptor(int descriptor) {
    if (buffer_.size() < readChunk) {
        buffer_.resize(readChunk);
    }
    std::size_t filled = 0;
    while (true) {
        if (buffer_.size() - filled < readChunk / 2) {
            buffer_.resize(buffer_.size() * 2);
        }
        auto room = buffer_.size() - filled;
        auto count = ::pread(descriptor, buffer_.data() + filled, room, static_cast<off_t>(filled));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return std::nullopt;
        }
        filled += static_cast<std::size_t>(count);
        // Kernel files fill the buffer until they end, so a short read is the end.
        if (static_cast<std::size_t>(count) < room) {
            break;
        }
    }
    return std::string(buffer_.data(), filled);
}

std::optional<std::string> LinuxSystemFileReader::read(const std::string& path) {
    int descriptor = open(path);
    if (descriptor < 0) {
        return std::nullopt;
    }
    auto text = readDescriptor(descriptor);
    ::close(descriptor);
    return text;
}

std::optional<std::string> LinuxSystemFileReader::readText(const std::string& path) {
    auto text = read(path);
    if (!text) {
        return std::nullopt;
    }
    return std::string(trimmed(*text));
}

std::optional<std::uint64_t> LinuxSystemFileReader::readUnsigned(const std::string& path) {
    auto text = readText(path);
    return text ? parseUnsigned(*text) : std::nullopt;
}

std::optional<std::string> LinuxSystemFileReader::readKept(const std::string& path) {
    return readKept(path, false);
}

std::optional<std::string> LinuxSystemFileReader::readKeptAttribute(const std::string& path) {
    auto text = readKept(path, true);
    return text ? std::optional<std::string>(trimmed(*text)) : std::nullopt;
}

std::optional<std::string> LinuxSystemFileReader::readKept(const std::string& path,
                                                           bool kernelFilesOnly) {
    if (auto found = kept_.find(path); found != kept_.end()) {
        if (auto text = readDescriptor(found->second.descriptor)) {
            return text;
        }
        ::close(found->second.descriptor);
        kept_.erase(found);
    }
    int descriptor = open(path);
    if (descriptor < 0) {
        return std::nullopt;
    }
    auto text = readDescriptor(descriptor);
    auto isKernelFile = [&] {
        struct statfs system {};
        return ::fstatfs(descriptor, &system) == 0 &&
               (system.f_type == SYSFS_MAGIC || system.f_type == PROC_SUPER_MAGIC);
    };
    if (text && (!kernelFilesOnly || (isKernelFile() && kept_.size() < keptFileLimit_))) {
        kept_.emplace(path, Kept{descriptor, openCount_});
    } else {
        ::close(descriptor);
    }
    return text;
}

std::optional<std::string> LinuxSystemFileReader::readUnchanging(const std::string& folder,
                                                                 const std::string& path) {
    return readUnchanging(folder, path, [&] { return readText(path); });
}

std::optional<std::string>
LinuxSystemFileReader::readUnchanging(const std::string& folder, const std::string& path,
                                      const std::function<std::optional<std::string>()>& work) {
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0) {
        unchanging_.erase(path);
        return std::nullopt;
    }
    // An inode number can be reused by a new folder; its change time tells them apart.
    FolderIdentity identity{static_cast<std::uint64_t>(status.st_dev),
                            static_cast<std::uint64_t>(status.st_ino),
                            static_cast<std::int64_t>(status.st_ctim.tv_sec),
                            static_cast<std::int64_t>(status.st_ctim.tv_nsec)};
    auto found = unchanging_.find(path);
    if (found != unchanging_.end() && found->second.folder == identity) {
        return found->second.text;
    }
    auto text = work();
    unchanging_[path] = Unchanging{identity, text};
    return text;
}

std::optional<std::string>
LinuxSystemFileReader::readUnchanging(const std::string& folder, const std::string& key,
                                      const std::function<std::optional<std::string>()>& work,
                                      const std::string& witness) {
    auto kept = kept_.find(witness);
    std::uint64_t witnessSerial = kept == kept_.end() ? 0 : kept->second.serial;
    if (auto found = unchanging_.find(key); witnessSerial != 0 && found != unchanging_.end() &&
                                            found->second.witnessSerial == witnessSerial) {
        return found->second.text;
    }
    auto text = readUnchanging(folder, key, work);
    if (auto found = unchanging_.find(key); found != unchanging_.end()) {
        found->second.witnessSerial = witnessSerial;
    }
    return text;
}

void LinuxSystemFileReader::forgetAbsentFrom(const std::string& parent,
                                             const std::vector<FolderEntry>& present) {
    auto prefix = parent + "/";
    auto isAbsent = [&](std::string_view path) {
        if (!path.starts_with(prefix)) {
            return false;
        }
        auto child = path.substr(prefix.size());
        child = child.substr(0, child.find('/'));
        return std::none_of(present.begin(), present.end(),
                            [&](const FolderEntry& kept) { return kept.name == child; });
    };
    std::erase_if(unchanging_, [&](const auto& entry) { return isAbsent(entry.first); });
    std::erase_if(kept_, [&](const auto& entry) {
        if (!isAbsent(entry.first)) {
            return false;
        }
        ::close(entry.second.descriptor);
        return true;
    });
}

std::optional<std::string> LinuxSystemFileReader::readAt(int folder, const std::string& name) {
    int descriptor = openAt(folder, name.c_str(), O_RDONLY);
    if (descriptor < 0) {
        return std::nullopt;
    }
    auto text = readDescriptor(descriptor);
    int error = errno;
    ::close(descriptor);
    errno = text ? 0 : error;
    return text;
}

void LinuxSystemFileReader::keepFolders() {
    keptFolderLimit_ = keptFolderLimit();
}

std::optional<std::string> LinuxSystemFileReader::readInFolder(const std::string& folder,
                                                               std::string_view name) {
    return readInFolder(folder, std::string(name), false);
}

std::optional<std::string> LinuxSystemFileReader::readKeptInFolder(const std::string& folder,
                                                                   std::string_view name) {
    return readInFolder(folder, std::string(name), true);
}

std::optional<std::string> LinuxSystemFileReader::readInFolder(const std::string& folder,
                                                               const std::string& file,
                                                               bool keepFile) {
    auto found = keptFolders_.find(folder);
    if (found != keptFolders_.end()) {
        auto text = readIn(found->second, file, keepFile);
        // Another user's file stays unreadable; a missing one, or one whose process is gone,
        // may mean the number came back as another process.
        if (text || (errno != ENOENT && errno != ESRCH)) {
            return text;
        }
    } else if (keptDescriptors_ >= keptFolderLimit_) {
        return read(folder + "/" + file);
    }
    int descriptor = openAt(AT_FDCWD, folder.c_str(), O_PATH | O_DIRECTORY);
    if (descriptor < 0) {
        if (found != keptFolders_.end()) {
            closeFolder(found->second);
            keptFolders_.erase(found);
        }
        return std::nullopt;
    }
    if (found != keptFolders_.end()) {
        closeFolder(found->second);
        found->second = openFolder(descriptor);
    } else {
        found = keptFolders_.emplace(folder, openFolder(descriptor)).first;
    }
    return readIn(found->second, file, keepFile);
}

std::optional<std::string> LinuxSystemFileReader::readIn(KeptFolder& folder,
                                                         const std::string& name, bool keepFile) {
    if (auto kept = folder.files.find(name); kept != folder.files.end()) {
        if (auto text = readDescriptor(kept->second)) {
            return text;
        }
        // The process ended: its files read nothing more, and its number may have come back.
        ::close(kept->second);
        folder.files.erase(kept);
        --keptDescriptors_;
    }
    if (!keepFile || !folder.keepsFiles || keptDescriptors_ >= keptFolderLimit_) {
        return readAt(folder.descriptor, name);
    }
    int descriptor = openAt(folder.descriptor, name.c_str(), O_RDONLY);
    if (descriptor < 0) {
        return std::nullopt;
    }
    auto text = readDescriptor(descriptor);
    if (!text) {
        int error = errno;
        ::close(descriptor);
        errno = error;
        return std::nullopt;
    }
    folder.files.emplace(name, descriptor);
    ++keptDescriptors_;
    return text;
}

LinuxSystemFileReader::KeptFolder LinuxSystemFileReader::openFolder(int descriptor) {
    struct statfs system {};
    ++keptDescriptors_;
    return {
        descriptor, ::fstatfs(descriptor, &system) == 0 && system.f_type == PROC_SUPER_MAGIC, {}};
}

void LinuxSystemFileReader::closeFolder(KeptFolder& folder) {
    ::close(folder.descriptor);
    for (auto& [name, descriptor] : folder.files) {
        ::close(descriptor);
    }
    keptDescriptors_ -= 1 + folder.files.size();
    folder.files.clear();
}

void LinuxSystemFileReader::forgetKeptFolders(
    const std::function<bool(const std::string& folder)>& isGone) {
    for (auto entry = keptFolders_.begin(); entry != keptFolders_.end();) {
        if (isGone(entry->first)) {
            closeFolder(entry->second);
            entry = keptFolders_.erase(entry);
        } else {
            ++entry;
        }
    }
}

std::optional<std::vector<FolderEntry>> LinuxSystemFileReader::list(const std::string& path) {
    countOpen();
    return contentsOfFolder(path);
}

std::optional<std::vector<FolderEntry>>
LinuxSystemFileReader::listUnlessRenamed(const std::string& path, std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    if (auto found = listings_.find(path);
        found != listings_.end() && found->second.sortedNames == names) {
        return found->second.entries;
    }
    auto entries = list(path);
    if (!entries) {
        listings_.erase(path);
        return std::nullopt;
    }
    std::vector<std::string> listed;
    for (const auto& entry : *entries) {
        listed.push_back(entry.name);
    }
    std::sort(listed.begin(), listed.end());
    listings_.insert_or_assign(path, Listing{std::move(listed), *entries});
    return entries;
}

} // namespace tarvello::platform
