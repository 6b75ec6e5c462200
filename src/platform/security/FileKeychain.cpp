#include "platform/security/FileKeychain.h"

#include "platform/core/Hexadecimal.h"
#include "platform/fs/AtomicFile.h"
#include "platform/fs/FileDescriptor.h"
#include "platform/fs/StandardFolders.h"
#include "platform/security/Base64.h"
#include "platform/security/Hashing.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace tarvello::platform {

namespace {

// An item holds a few hundred bytes; anything far larger is not one of ours.
constexpr off_t maximumItemFileSize = 1 << 20;

using Json = nlohmann::json;

// Names and contents are JSON, so texts that are not UTF-8 cannot name an item.
std::optional<std::string> dumped(const Json& json) {
    try {
        return json.dump();
    } catch (const Json::exception&) {
        return std::nullopt;
    }
}

std::optional<std::string> itemFileName(const KeychainQuery& query) {
    auto identity = dumped(Json::array({rawValue(query.itemClass), query.service, query.account}));
    if (!identity) {
        return std::nullopt;
    }
    auto digest = sha256(byteView(*identity));
    if (!digest) {
        return std::nullopt;
    }
    return lowercaseHexString(*digest) + ".item";
}

// Creates missing parents (private, as the XDG rules ask) and the folder itself.
bool makeFolders(const std::string& path) {
    for (auto slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        if (::mkdir(path.substr(0, slash).c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
    }
    return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

// The folder must be ours and private; a looser mode is tightened.
FileDescriptor openPrivateFolder(const std::string& path, bool create) {
    if (create && !makeFolders(path)) {
        return FileDescriptor();
    }
    FileDescriptor folder = FileDescriptor::openFolder(path);
    struct stat status {};
    if (!folder.isOpen() || ::fstat(folder.get(), &status) != 0 || status.st_uid != ::geteuid() ||
        ((status.st_mode & 0777) != 0700 && ::fchmod(folder.get(), 0700) != 0)) {
        return FileDescriptor();
    }
    return folder;
}

std::optional<std::string> readItemFile(int folder, const std::string& name, int& error) {
    FileDescriptor file(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat status {};
    if (!file.isOpen() || ::fstat(file.get(), &status) != 0) {
        error = errno;
        return std::nullopt;
    }
    if (!S_ISREG(status.st_mode) || status.st_size > maximumItemFileSize) {
        error = EINVAL;
        return std::nullopt;
    }
    std::string contents;
    char buffer[4096];
    while (true) {
        auto count = ::read(file.get(), buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            error = errno;
            return std::nullopt;
        }
        if (count == 0 || contents.size() > static_cast<std::size_t>(maximumItemFileSize)) {
            break;
        }
        contents.append(buffer, static_cast<std::size_t>(count));
    }
    return contents;
}

std::string stagingName(const std::string& name) {
    static std::atomic<unsigned> counter{0};
    return "." + name + ".pending-" + std::to_string(::getpid()) + "-" +
           std::to_string(counter.fetch_add(1));
}

// Moves the staged file to its name unless an item took the name first.
int publish(int folder, const std::string& staging, const std::string& name) {
    if (::renameat2(folder, staging.c_str(), folder, name.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
    // File systems without the no-replace rename still refuse an existing name for a link.
    int result = ::linkat(folder, staging.c_str(), folder, name.c_str(), 0) == 0 ? 0 : errno;
    ::unlinkat(folder, staging.c_str(), 0);
    return result;
}

} // namespace

FileKeychain::FileKeychain(std::optional<std::string> folder) : folder_(std::move(folder)) {}

std::optional<Bytes> FileKeychain::decodeItem(std::string_view contents,
                                              const KeychainQuery& query) {
    auto json = Json::parse(contents, nullptr, false);
    if (!json.is_object()) {
        return std::nullopt;
    }
    auto text = [&](const char* key) -> std::optional<std::string> {
        auto found = json.find(key);
        if (found == json.end() || !found->is_string()) {
            return std::nullopt;
        }
        return found->get<std::string>();
    };
    auto itemClass = text("class");
    auto data = text("data");
    if (!itemClass || keychainItemClassFromRawValue(*itemClass) != query.itemClass ||
        text("service") != query.service || text("account") != query.account || !data) {
        return std::nullopt;
    }
    return base64Decoded(*data);
}

std::string FileKeychain::encodeItem(const KeychainQuery& attributes) {
    Json json = {
        {"class", rawValue(attributes.itemClass)},
        {"service", attributes.service},
        {"account", attributes.account},
        {"data", base64Encoded(*attributes.valueData)},
    };
    if (attributes.accessible) {
        json["accessible"] = rawValue(*attributes.accessible);
    }
    if (attributes.synchronizable) {
        json["synchronizable"] = *attributes.synchronizable;
    }
    return json.dump(); // the name was made from the same texts, so they are valid UTF-8
}

std::string FileKeychain::standardFolder() {
    return StandardFolders::applicationSupport() + "/" + folderName;
}

std::string FileKeychain::folder() const {
    return folder_ ? *folder_ : standardFolder();
}

std::optional<std::string> FileKeychain::itemPath(const KeychainQuery& query) const {
    auto name = itemFileName(query);
    if (!name) {
        return std::nullopt;
    }
    return folder() + "/" + *name;
}

KeychainReadResult FileKeychain::copyMatching(const KeychainQuery& query) {
    auto name = itemFileName(query);
    if (!name) {
        return {KeychainResultCode::invalidParameter, std::nullopt};
    }
    // A read never creates anything, not even the folder.
    FileDescriptor folder = FileDescriptor::openFolder(this->folder());
    if (!folder.isOpen()) {
        return {errno == ENOENT ? KeychainResultCode::itemNotFound
                                : KeychainResultCode::notAvailable,
                std::nullopt};
    }
    int error = 0;
    auto contents = readItemFile(folder.get(), *name, error);
    if (!contents) {
        if (error == ENOENT) {
            return {KeychainResultCode::itemNotFound, std::nullopt};
        }
        return {error == EINVAL || error == ELOOP ? KeychainResultCode::decodeError
                                                  : KeychainResultCode::ioError,
                std::nullopt};
    }
    auto data = decodeItem(*contents, query);
    if (!data) {
        return {KeychainResultCode::decodeError, std::nullopt};
    }
    if (!query.returnData) {
        return {KeychainResultCode::success, std::nullopt};
    }
    return {KeychainResultCode::success, std::move(data)};
}

KeychainStatus FileKeychain::add(const KeychainQuery& attributes) {
    auto name = itemFileName(attributes);
    if (!name || !attributes.valueData) {
        return KeychainResultCode::invalidParameter;
    }
    auto path = folder();
    FileDescriptor folder = openPrivateFolder(path, true);
    if (!folder.isOpen()) {
        return KeychainResultCode::notAvailable;
    }
    // Additions a kill cut short leave their staged files; the first addition clears them.
    if (!clearedStaleStaging_.exchange(true)) {
        removeStaleTemporaries(path, ".", ".pending-");
    }
    struct stat status {};
    if (::fstatat(folder.get(), name->c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
        return KeychainResultCode::duplicateItem;
    }
    auto staging = stagingName(*name);
    if (!writeFileAtomically(path + "/" + staging, encodeItem(attributes), 0600)) {
        return KeychainResultCode::ioError;
    }
    int error = publish(folder.get(), staging, *name);
    if (error != 0) {
        ::unlinkat(folder.get(), staging.c_str(), 0);
        return error == EEXIST ? KeychainResultCode::duplicateItem : KeychainResultCode::ioError;
    }
    ::fsync(folder.get());
    return KeychainResultCode::success;
}

KeychainStatus FileKeychain::deleteItem(const KeychainQuery& query) {
    auto name = itemFileName(query);
    if (!name) {
        return KeychainResultCode::invalidParameter;
    }
    FileDescriptor folder = FileDescriptor::openFolder(this->folder());
    if (!folder.isOpen()) {
        return errno == ENOENT ? KeychainResultCode::itemNotFound
                               : KeychainResultCode::notAvailable;
    }
    if (::unlinkat(folder.get(), name->c_str(), 0) != 0) {
        return errno == ENOENT ? KeychainResultCode::itemNotFound : KeychainResultCode::ioError;
    }
    ::fsync(folder.get());
    return KeychainResultCode::success;
}

} // namespace tarvello::platform
