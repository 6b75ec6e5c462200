#include "storage/FileManager.h"

#include "platform/core/ProcessInfo.h"
#include "platform/fs/FileOperations.h"
#include "platform/fs/FolderListing.h"
#include "platform/fs/Paths.h"
#include "platform/fs/StandardFolders.h"
#include "storage/SystemErrorText.h"

#include <cerrno>
#include <memory>

namespace tarvello {

using namespace platform;

namespace {

FileManagerError errorOf(std::string operation, std::string path, std::string destination = {}) {
    return FileManagerError{std::move(operation), std::move(path), std::move(destination), errno};
}

bool isAbsolute(const std::string& path) {
    return !path.empty() && path.front() == '/';
}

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
        if (createFolder(partial, mode)) {
            continue;
        }
        if (errno != EEXIST) {
            return errorOf("create directory", path);
        }
        if (!isDirectory(partial)) {
            errno = ENOTDIR;
            return errorOf("create directory", path);
        }
    }
    return std::nullopt;
}

DirectoryContents FileManager::contentsOfDirectory(const std::string& path) const {
    auto listing = readFolder(path);
    if (listing.error != 0) {
        return {{}, FileManagerError{"list directory", path, {}, listing.error}};
    }
    DirectoryContents contents;
    for (const auto& entry : listing.entries) {
        contents.paths.push_back(appendingPathComponent(path, entry.name));
    }
    return contents;
}

bool FileManager::fileExists(const std::string& path) const {
    return platform::fileExists(path, LinkHandling::noFollow);
}

std::optional<FileManagerError> FileManager::moveItem(const std::string& source,
                                                      const std::string& destination) const {
    if (moveItemWithoutReplacing(source, destination)) {
        return std::nullopt;
    }
    return errorOf("move item", source, destination);
}

} // namespace tarvello
