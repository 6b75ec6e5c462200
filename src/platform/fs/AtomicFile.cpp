#include "platform/fs/AtomicFile.h"

#include "platform/fs/FileSystemCalls.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvello::platform {

namespace {

bool writeAll(int fd, std::string_view contents) {
    while (!contents.empty()) {
        auto written = ::write(fd, contents.data(), contents.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        contents.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

std::string folderOf(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The target's name with a unique suffix; a long name is shortened (on a code point) so the
// temporary one still fits a file name's 255 bytes.
std::string temporaryName(const std::string& path) {
    constexpr std::size_t maximumNameBytes = 255;
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    auto suffix = ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(generator());
    auto slash = path.rfind('/');
    auto nameStart = slash == std::string::npos ? 0 : slash + 1;
    auto end = path.size();
    if (end - nameStart + suffix.size() > maximumNameBytes) {
        end = nameStart + maximumNameBytes - suffix.size();
        while (end > nameStart && (static_cast<unsigned char>(path[end]) & 0xC0) == 0x80) {
            --end;
        }
    }
    return path.substr(0, end) + suffix;
}

// A file system that cannot rename without replacing still links without replacing.
bool moveIntoPlace(const std::string& temporary, const std::string& path,
                   unsigned int renameFlags) {
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), renameFlags) == 0) {
        return true;
    }
    if (errno != EINVAL || renameFlags != RENAME_NOREPLACE ||
        ::link(temporary.c_str(), path.c_str()) != 0) {
        return false;
    }
    ::unlink(temporary.c_str());
    return true;
}

// Writes the contents to a new temporary file beside `path` and moves it into place with
// `rename` (RENAME_NOREPLACE among the flags never replaces).
bool writeThroughTemporaryFile(const std::string& path, std::string_view contents, mode_t mode,
                               unsigned int renameFlags) {
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        temporary = temporaryName(path);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd < 0 && errno != EEXIST) {
            return false;
        }
    }
    if (fd < 0) {
        return false;
    }
    bool ok = ::fchmod(fd, mode) == 0 && writeAll(fd, contents) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok || !moveIntoPlace(temporary, path, renameFlags)) {
        int reason = errno;
        ::unlink(temporary.c_str());
        errno = reason;
        return false;
    }
    int folder = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

// Reads "<pid>-<number>" from the front of `text`; none when it is not there.
std::optional<pid_t> writerAtFront(std::string_view& text) {
    auto digits = [&] {
        std::size_t count = 0;
        while (count < text.size() && text[count] >= '0' && text[count] <= '9') {
            ++count;
        }
        return count;
    };
    auto pidDigits = digits();
    if (pidDigits == 0 || pidDigits > 9 || pidDigits >= text.size() || text[pidDigits] != '-') {
        return std::nullopt;
    }
    auto pid = static_cast<pid_t>(std::stol(std::string(text.substr(0, pidDigits))));
    text.remove_prefix(pidDigits + 1);
    auto numberDigits = digits();
    if (numberDigits == 0) {
        return std::nullopt;
    }
    text.remove_prefix(numberDigits);
    return pid;
}

// The process that writes a file of this name, when the name is one of its temporaries.
std::optional<pid_t> temporaryWriter(std::string_view name, std::string_view prefix,
                                     std::string_view marker) {
    if (!name.starts_with(prefix)) {
        return std::nullopt;
    }
    auto at = name.find(marker, prefix.size());
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    auto rest = name.substr(at + marker.size());
    auto writer = writerAtFront(rest);
    if (writer && rest.starts_with(".tmp-")) {
        rest.remove_prefix(5);
        if (!writerAtFront(rest)) {
            return std::nullopt;
        }
    }
    return writer && rest.empty() ? writer : std::nullopt;
}

bool isRunning(pid_t pid) {
    return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

} // namespace

int removeStaleTemporaries(const std::string& folder, std::string_view prefix,
                           std::string_view marker) {
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) {
        return 0;
    }
    int removed = 0;
    while (const dirent* entry = ::readdir(listing)) {
        auto writer = temporaryWriter(entry->d_name, prefix, marker);
        struct stat status {};
        if (!writer || isRunning(*writer) ||
            ::fstatat(::dirfd(listing), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(status.st_mode) || status.st_uid != ::geteuid()) {
            continue;
        }
        removed += ::unlinkat(::dirfd(listing), entry->d_name, 0) == 0 ? 1 : 0;
    }
    ::closedir(listing);
    return removed;
}

bool writeFileAtomically(const std::string& path, std::string_view contents, mode_t mode) {
    return writeThroughTemporaryFile(path, contents, mode, 0);
}

bool writeNewFileAtomically(const std::string& path, std::string_view contents, mode_t mode) {
    return writeThroughTemporaryFile(path, contents, mode, RENAME_NOREPLACE);
}

std::optional<std::string> readFile(const std::string& path) {
    detail::countFileSystemCall();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::string contents;
    char buffer[65536];
    while (true) {
        auto count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (count == 0) {
            break;
        }
        contents.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(fd);
    return contents;
}

} // namespace tarvello::platform
