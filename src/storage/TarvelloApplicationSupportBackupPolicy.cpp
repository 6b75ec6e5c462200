#include "storage/TarvelloApplicationSupportBackupPolicy.h"

#include "platform/fs/Paths.h"
#include "storage/BackupExclusionAttribute.h"
#include "storage/SystemErrorText.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>

namespace tarvello {

using namespace platform;
using Policy = TarvelloApplicationSupportBackupPolicy;
using Operation = Policy::Operation;
using Failure = Policy::Failure;
using Inspection = Policy::ProtectedFileInspection;

namespace {

constexpr const char* notAppOwnedDirectory =
    "expected an app-owned directory that is not a symbolic link";
constexpr const char* accessControlEntriesRemain =
    "failed to remove extended access-control entries";
constexpr const char* unsafeFile = "expected an app-owned regular file with exactly one hard link";
constexpr const char* protectedFileChanged =
    "protected file permissions, ownership, type, or link count changed";

// The POSIX access-control lists Linux keeps beside the mode bits; a folder also has the list
// its new children inherit.
constexpr std::array fileAccessControlAttributes = {"system.posix_acl_access"};
constexpr std::array folderAccessControlAttributes = {"system.posix_acl_access",
                                                      "system.posix_acl_default"};

struct ObserverSlot {
    std::mutex mutex;
    Policy::CheckpointObserver observer;
};

ObserverSlot& observerSlot() {
    static ObserverSlot slot;
    return slot;
}

void reach(Policy::Checkpoint checkpoint, const std::string& path) {
    Policy::CheckpointObserver observer;
    {
        std::lock_guard lock(observerSlot().mutex);
        observer = observerSlot().observer;
    }
    if (observer) {
        observer(checkpoint, path);
    }
}

class Descriptor final {
public:
    explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
    Descriptor(Descriptor&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
    ~Descriptor() {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return descriptor_; }
    bool isOpen() const { return descriptor_ >= 0; }
    // The path that reaches the open file itself, for the calls that take no descriptor of an
    // O_PATH open.
    std::string procPath() const { return "/proc/self/fd/" + std::to_string(descriptor_); }

private:
    int descriptor_;
};

Failure failureOf(const URL& url, Operation operation, std::string message) {
    return Failure{url, operation, std::move(message)};
}

Failure errnoFailure(const URL& url, Operation operation) {
    return failureOf(url, operation, systemErrorText(errno));
}

Policy::FileIdentity identityOf(const struct stat& status) {
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

bool isOwnedByEffectiveUser(const struct stat& status) {
    return status.st_uid == ::geteuid();
}

bool isIgnorableAttributeError(int code) {
    return code == ENODATA || code == ENOTSUP || code == EOPNOTSUPP;
}

// A file system without access-control lists has none to strip.
template <class Remove, class Read, std::size_t N>
bool stripAccessControlEntries(const std::array<const char*, N>& names, Remove remove, Read read) {
    for (const char* name : names) {
        if (remove(name) != 0 && !isIgnorableAttributeError(errno)) {
            return false;
        }
    }
    for (const char* name : names) {
        errno = 0;
        if (read(name) >= 0 || !isIgnorableAttributeError(errno)) {
            return false;
        }
    }
    return true;
}

bool stripFolderAccessControlEntries(const Descriptor& folder) {
    return stripAccessControlEntries(
        folderAccessControlAttributes,
        [&](const char* name) { return ::fremovexattr(folder.get(), name); },
        [&](const char* name) { return ::fgetxattr(folder.get(), name, nullptr, 0); });
}

bool stripFileAccessControlEntries(const Descriptor& file) {
    auto path = file.procPath();
    return stripAccessControlEntries(
        fileAccessControlAttributes,
        [&](const char* name) { return ::removexattr(path.c_str(), name); },
        [&](const char* name) { return ::getxattr(path.c_str(), name, nullptr, 0); });
}

bool hasFileAccessControlEntries(const Descriptor& file) {
    auto path = file.procPath();
    for (const char* name : fileAccessControlAttributes) {
        errno = 0;
        if (::getxattr(path.c_str(), name, nullptr, 0) >= 0 || !isIgnorableAttributeError(errno)) {
            return true;
        }
    }
    return false;
}

struct OpenedFile {
    Descriptor descriptor;
    std::optional<Failure> failure;
    struct stat status {};
};

// Opens without following a final link and without the locks an ordinary descriptor would
// release on close. A link is refused the way a no-follow open refuses it.
OpenedFile openProtectedFile(const URL& url) {
    OpenedFile opened{
        Descriptor(::open(url.path().c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC)), std::nullopt, {}};
    if (!opened.descriptor.isOpen() || ::fstat(opened.descriptor.get(), &opened.status) != 0) {
        opened.failure = errnoFailure(url, Operation::fileValidation);
    } else if (S_ISLNK(opened.status.st_mode)) {
        opened.failure = failureOf(url, Operation::fileValidation, systemErrorText(ELOOP));
    }
    return opened;
}

bool isSafeRegularFile(const struct stat& status) {
    return S_ISREG(status.st_mode) && isOwnedByEffectiveUser(status) && status.st_nlink == 1;
}

using IdentityTable = std::map<std::string, Policy::FileIdentity>;

// Inspects every listed file, adding failures; the valid ones make the table.
IdentityTable inspectAll(const std::vector<URL>& files, std::vector<Failure>& failures) {
    IdentityTable table;
    for (const auto& file : files) {
        auto inspection = Policy::inspectProtectedFile(file);
        if (inspection.isValid()) {
            table[lastPathComponent(file.path())] = inspection.identity();
        } else {
            failures.push_back(*inspection.failure());
        }
    }
    return table;
}

} // namespace

std::string_view rawValue(Operation operation) {
    switch (operation) {
    case Operation::directoryValidation:
        return "directory validation";
    case Operation::directoryEnumeration:
        return "directory enumeration";
    case Operation::unknownChild:
        return "unknown child";
    case Operation::fileValidation:
        return "file validation";
    case Operation::permissions:
        return "permissions";
    case Operation::backupExclusion:
        return "backup exclusion";
    case Operation::stabilityCheck:
        return "stability check";
    }
    return "";
}

std::optional<Operation> applicationSupportOperationFromRawValue(std::string_view raw) {
    for (auto operation :
         {Operation::directoryValidation, Operation::directoryEnumeration, Operation::unknownChild,
          Operation::fileValidation, Operation::permissions, Operation::backupExclusion,
          Operation::stabilityCheck}) {
        if (rawValue(operation) == raw) {
            return operation;
        }
    }
    return std::nullopt;
}

std::optional<Failure> Policy::prepareDirectory(const URL& folderURL,
                                                const FileManager& fileManager) {
    auto folder = folderURL.standardized();
    auto path = folder.path();
    struct stat linkStatus {};
    if (::lstat(path.c_str(), &linkStatus) != 0) {
        if (errno != ENOENT) {
            return errnoFailure(folder, Operation::directoryValidation);
        }
        if (auto error = fileManager.createDirectory(path, S_IRWXU)) {
            return failureOf(folder, Operation::directoryValidation, error->localizedDescription());
        }
    }
    Descriptor descriptor(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!descriptor.isOpen()) {
        return errnoFailure(folder, Operation::directoryValidation);
    }
    struct stat status {};
    if (::fstat(descriptor.get(), &status) != 0 || !S_ISDIR(status.st_mode) ||
        !isOwnedByEffectiveUser(status)) {
        return failureOf(folder, Operation::directoryValidation, notAppOwnedDirectory);
    }
    if (::fchmod(descriptor.get(), S_IRWXU) != 0) {
        return errnoFailure(folder, Operation::permissions);
    }
    if (!stripFolderAccessControlEntries(descriptor)) {
        return failureOf(folder, Operation::permissions, accessControlEntriesRemain);
    }
    reach(Checkpoint::directoryChecked, path);
    if (directoryIdentity(folder) != identityOf(status)) {
        return failureOf(folder, Operation::stabilityCheck,
                         "Application Support directory changed while it was being prepared");
    }
    if (auto failure = applyBackupExclusion(true, folder)) {
        return failure;
    }
    reach(Checkpoint::directoryExcluded, path);
    if (directoryIdentity(folder) != identityOf(status)) {
        return failureOf(folder, Operation::stabilityCheck,
                         "Application Support directory changed while backup metadata was applied");
    }
    return std::nullopt;
}

Inspection Policy::hardenProtectedFile(const URL& file) {
    auto opened = openProtectedFile(file);
    if (opened.failure) {
        return Inspection::failure(*opened.failure);
    }
    const auto& descriptor = opened.descriptor;
    if (!isSafeRegularFile(opened.status)) {
        return Inspection::failure(failureOf(file, Operation::fileValidation, unsafeFile));
    }
    if (::chmod(descriptor.procPath().c_str(), S_IRUSR | S_IWUSR) != 0) {
        return Inspection::failure(errnoFailure(file, Operation::permissions));
    }
    if (!stripFileAccessControlEntries(descriptor)) {
        return Inspection::failure(
            failureOf(file, Operation::permissions, accessControlEntriesRemain));
    }
    if (auto failure = applyBackupExclusion(true, file)) {
        return Inspection::failure(*failure);
    }
    reach(Checkpoint::fileHardened, file.path());
    auto inspection = inspectProtectedFile(file);
    if (!inspection.isValid()) {
        return inspection;
    }
    if (inspection.identity() != identityOf(opened.status)) {
        return Inspection::failure(failureOf(file, Operation::stabilityCheck,
                                             "file was replaced while it was being hardened"));
    }
    return inspection;
}

Inspection Policy::inspectProtectedFile(const URL& file) {
    auto opened = openProtectedFile(file);
    if (opened.failure) {
        return Inspection::failure(*opened.failure);
    }
    const auto& descriptor = opened.descriptor;
    const auto& status = opened.status;
    if (!isSafeRegularFile(status) || (status.st_mode & 0777) != (S_IRUSR | S_IWUSR) ||
        hasFileAccessControlEntries(descriptor)) {
        return Inspection::failure(
            failureOf(file, Operation::fileValidation, protectedFileChanged));
    }
    reach(Checkpoint::fileInspected, file.path());
    struct stat linkStatus {};
    if (::lstat(file.path().c_str(), &linkStatus) != 0 ||
        identityOf(linkStatus) != identityOf(status)) {
        return Inspection::failure(
            failureOf(file, Operation::stabilityCheck,
                      "protected file path no longer names the inspected inode"));
    }
    auto exclusion = readBackupExclusion(file);
    if (!exclusion.excluded) {
        return Inspection::failure(
            failureOf(file, Operation::backupExclusion, exclusion.errorDescription));
    }
    if (!*exclusion.excluded) {
        return Inspection::failure(
            failureOf(file, Operation::backupExclusion, "backup exclusion did not persist"));
    }
    return Inspection::valid(identityOf(status));
}

std::optional<Failure> Policy::applyBackupExclusion(bool requested, const URL& url) {
    if (auto error = BackupExclusionAttribute::current().setExcluded(url.path(), requested)) {
        return failureOf(url, Operation::backupExclusion, *error);
    }
    auto reading = readBackupExclusion(url);
    if (!reading.excluded) {
        return failureOf(url, Operation::backupExclusion, reading.errorDescription);
    }
    if (*reading.excluded != requested) {
        auto text = [](bool value) { return value ? "true" : "false"; };
        return failureOf(url, Operation::backupExclusion,
                         std::string("requested value ") + text(requested) + " but observed " +
                             text(*reading.excluded));
    }
    return std::nullopt;
}

Policy::BackupExclusionReading Policy::readBackupExclusion(const URL& url) {
    // Nothing is cached on this side: every read asks the file system afresh.
    auto reading = BackupExclusionAttribute::current().read(url.path());
    return {reading.excluded, reading.errorDescription};
}

Policy::ProtectedChildren Policy::enumerateProtectedChildren(const URL& folder,
                                                             const FileManager& fileManager,
                                                             const ChildClassifier& classifier) {
    auto contents = fileManager.contentsOfDirectory(folder.path());
    if (contents.error) {
        return {{},
                failureOf(folder, Operation::directoryEnumeration,
                          contents.error->localizedDescription())};
    }
    std::vector<URL> kept;
    for (const auto& childPath : contents.paths) {
        auto child = URL::fileURL(childPath);
        switch (classifier(lastPathComponent(childPath))) {
        case ApplicationSupportChildClassification::protectedFile:
            kept.push_back(child);
            break;
        case ApplicationSupportChildClassification::ignored:
            break;
        case ApplicationSupportChildClassification::unclassified:
            return {{},
                    failureOf(child, Operation::unknownChild,
                              "unclassified Application Support child keeps the container "
                              "excluded")};
        }
    }
    std::stable_sort(kept.begin(), kept.end(), [](const URL& left, const URL& right) {
        return lastPathComponent(left.path()) < lastPathComponent(right.path());
    });
    return {kept, std::nullopt};
}

Policy::ReconcileResult Policy::reconcile(const URL& folderURL, const FileManager& fileManager,
                                          const ChildClassifier& classifier) {
    auto folder = folderURL.standardized();
    if (!isAppOwnedDirectory(folder)) {
        return {false, {failureOf(folder, Operation::directoryValidation, notAppOwnedDirectory)}};
    }
    std::vector<Failure> failures;
    if (auto failure = applyBackupExclusion(true, folder)) {
        failures.push_back(*failure);
    }
    auto children = enumerateProtectedChildren(folder, fileManager, classifier);
    if (children.failure) {
        failures.push_back(*children.failure);
        return keepContainerExcluded(folder, std::move(failures));
    }
    IdentityTable hardened;
    for (const auto& file : children.urls) {
        auto inspection = hardenProtectedFile(file);
        if (inspection.isValid()) {
            hardened[lastPathComponent(file.path())] = inspection.identity();
        } else {
            failures.push_back(*inspection.failure());
        }
    }
    reach(Checkpoint::protectedFilesHardened, folder.path());
    auto relisted = enumerateProtectedChildren(folder, fileManager, classifier);
    if (relisted.failure) {
        failures.push_back(*relisted.failure);
    } else if (inspectAll(relisted.urls, failures) != hardened) {
        failures.push_back(
            failureOf(folder, Operation::stabilityCheck,
                      "protected files changed while backup policy was being reconciled"));
    }
    if (!failures.empty()) {
        return keepContainerExcluded(folder, std::move(failures));
    }
    if (auto failure = applyBackupExclusion(false, folder)) {
        return keepContainerExcluded(folder, {*failure});
    }
    reach(Checkpoint::containerBackupRestored, folder.path());
    auto finalListing = enumerateProtectedChildren(folder, fileManager, classifier);
    if (finalListing.failure) {
        failures = {*finalListing.failure};
    } else if (inspectAll(finalListing.urls, failures) != hardened) {
        failures.push_back(
            failureOf(folder, Operation::stabilityCheck,
                      "protected files changed after restoring container backup eligibility"));
    }
    if (!failures.empty()) {
        return keepContainerExcluded(folder, std::move(failures));
    }
    return {true, {}};
}

Policy::ReconcileResult Policy::keepContainerExcluded(const URL& folder,
                                                      std::vector<Failure> failures) {
    if (auto failure = applyBackupExclusion(true, folder)) {
        if (std::find(failures.begin(), failures.end(), *failure) == failures.end()) {
            failures.push_back(*failure);
        }
    }
    return {false, std::move(failures)};
}

std::optional<Policy::FileIdentity> Policy::directoryIdentity(const URL& url) {
    struct stat status {};
    if (::lstat(url.path().c_str(), &status) != 0 || !S_ISDIR(status.st_mode) ||
        !isOwnedByEffectiveUser(status)) {
        return std::nullopt;
    }
    return identityOf(status);
}

bool Policy::isAppOwnedDirectory(const URL& url) {
    return directoryIdentity(url).has_value();
}

Policy::CheckpointObserver Policy::setCheckpointObserver(CheckpointObserver observer) {
    std::lock_guard lock(observerSlot().mutex);
    return std::exchange(observerSlot().observer, std::move(observer));
}

} // namespace tarvello
