#include "storage/FileManager.h"

#include "platform/core/ProcessInfo.h"
#include "platform/fs/Paths.h"
#include "platform/fs/StandardFolders.h"
#include "storage/SystemErrorText.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

namespace tarvello {

using namespace platform;

namespace {

FileManagerError errorOf(std::string operation, std::string path, std::string destination = {}) {
    return FileManagerError{std::move(operation), std::move(path), std::move(destination), errno};
}

bool isAbsolute(const std::string& path) {
    return !path.empty() && path.front() == '/';
}

struct FolderCloser {
    void operator()(DIR* folder) const { ::closedir(folder); }
};

} // namespace

std::string FileManagerError::localizedDescription() const {
    return systemErrorText(code);
}

std::string FileManagerError::description() const {
    auto text = operation + " \"" + path + "\"";
    if (!destinationPath.empty()) {
        text += " to \"" + destinationPath + "\"";
    }
    return text + ": " + localizedDescription() + " (errno " + std::to_string(code) + ")";
}

std::shared_ptr<FileManager> FileManager::defaultManager() {
    static const auto manager = std::make_shared<FileManager>();
    return manager;
}

std::optional<std::string> FileManager::applicationSupportDirectory() const {
    auto isSet = [](const char* name) {
        auto value = ProcessInfo::current().environmentValue(name);
        return value && isAbsolute(*value);
    };
    if (!isSet("XDG_DATA_HOME") && !isSet("HOME") && !StandardFolders::passwordDatabaseHome()) {
        return std::nullopt; // no home folder to put it in
    }
    return StandardFolders::applicationSupport();
}

std::string FileManager::temporaryDirectory() const {
    return StandardFolders::temporary();
}

std::optional<FileManagerError> FileManager::createDirectory(const std::string& path,
                                                             mode_t mode) const {
    std::string partial;
    for (const auto& component : pathComponents(absolutePath(path))) {
        partial = partial.empty() ? component : appendingPathComponent(partial, component);
        if (::mkdir(partial.c_str(), mode) == 0) {
            continue;
        }
        if (errno != EEXIST) {
            return errorOf("create directory", path);
        }
        struct stat status {};
        if (::stat(partial.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
            errno = ENOTDIR;
            return errorOf("create directory", path);
        }
    }
    return std::nullopt;
}

DirectoryContents FileManager::contentsOfDirectory(const std::string& path) const {
    std::unique_ptr<DIR, FolderCloser> folder(::opendir(path.c_str()));
    if (!folder) {
        return {{}, errorOf("list directory", path)};
    }
    DirectoryContents contents;
    errno = 0;
    while (const dirent* entry = ::readdir(folder.get())) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") {
            contents.paths.push_back(appendingPathComponent(path, name));
        }
    }
    if (errno != 0) {
        return {{}, errorOf("list directory", path)};
    }
    return contents;
}

bool FileManager::fileExists(const std::string& path) const {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

std::optional<FileManagerError> FileManager::moveItem(const std::string& source,
                                                      const std::string& destination) const {
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) ==
        0) {
        return std::nullopt;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return errorOf("move item", source, destination);
    }
    // A file system without exclusive renames: check first, accepting the small race.
    if (fileExists(destination)) {
        errno = EEXIST;
        return errorOf("move item", source, destination);
    }
    if (::rename(source.c_str(), destination.c_str()) != 0) {
        return errorOf("move item", source, destination);
    }
    return std::nullopt;
}

} // namespace tarvello
