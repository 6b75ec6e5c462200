#include "storage/TarvelloApplicationSupportBackupPolicy.h"

#include "platform/fs/AccessControlLists.h"
#include "platform/fs/FileDescriptor.h"
#include "platform/fs/Paths.h"
#include "storage/BackupExclusionAttribute.h"
#include "storage/SystemErrorText.h"

#include <algorithm>
#include <cerrno>
#include <mutex>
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

Failure failureOf(const URL& url, Operation operation, std::string message) {
    return Failure{url, operation, std::move(message)};
}

Failure errnoFailure(const URL& url, Operation operation) {
    return failureOf(url, operation, systemErrorText(errno));
}

constexpr mode_t privateFolderPermissions = 0700;
constexpr mode_t privateFilePermissions = 0600;

Policy::FileIdentity identityOf(const FileStatus& status) {
    return {status.device, status.inode};
}

struct OpenedFile {
    FileDescriptor descriptor;
    std::optional<Failure> failure;
    FileStatus status;
};

// Opens without following a final link and without the locks an ordinary descriptor would
// release on close. A link is refused the way a no-follow open refuses it.
OpenedFile openProtectedFile(const URL& url) {
    OpenedFile opened{FileDescriptor::openItem(url.path()), std::nullopt, {}};
    auto status = opened.descriptor.isOpen() ? opened.descriptor.status() : std::nullopt;
    if (!status) {
        opened.failure = errnoFailure(url, Operation::fileValidation);
    } else if (status->isSymbolicLink()) {
        opened.failure = failureOf(url, Operation::fileValidation, systemErrorText(ELOOP));
    } else {
        opened.status = *status;
    }
    return opened;
}

bool isSafeRegularFile(const FileStatus& status) {
    return status.isRegularFile() && status.isOwnedByCurrentUser() && status.linkCount == 1;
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
    if (!fileStatus(path, LinkHandling::noFollow)) {
        if (errno != ENOENT) {
            return errnoFailure(folder, Operation::directoryValidation);
        }
        if (auto error = fileManager.createDirectory(path, privateFolderPermissions)) {
            return failureOf(folder, Operation::directoryValidation, error->localizedDescription());
        }
    }
    auto descriptor = FileDescriptor::openFolder(path);
    if (!descriptor.isOpen()) {
        return errnoFailure(folder, Operation::directoryValidation);
    }
    auto status = descriptor.status();
    if (!status || !status->isDirectory() || !status->isOwnedByCurrentUser()) {
        return failureOf(folder, Operation::directoryValidation, notAppOwnedDirectory);
    }
    if (!descriptor.setPermissions(privateFolderPermissions)) {
        return errnoFailure(folder, Operation::permissions);
    }
    if (!removeAccessControlLists(descriptor)) {
        return failureOf(folder, Operation::permissions, accessControlEntriesRemain);
    }
    reach(Checkpoint::directoryChecked, path);
    if (directoryIdentity(folder) != identityOf(*status)) {
        return failureOf(folder, Operation::stabilityCheck,
                         "Application Support directory changed while it was being prepared");
    }
    if (auto failure = applyBackupExclusion(true, folder)) {
        return failure;
    }
    reach(Checkpoint::directoryExcluded, path);
    if (directoryIdentity(folder) != identityOf(*status)) {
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
    if (!descriptor.setPermissions(privateFilePermissions)) {
        return Inspection::failure(errnoFailure(file, Operation::permissions));
    }
    if (!removeAccessControlLists(descriptor)) {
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
    if (!isSafeRegularFile(status) || (status.permissions & 0777) != privateFilePermissions ||
        hasAccessControlLists(descriptor)) {
        return Inspection::failure(
            failureOf(file, Operation::fileValidation, protectedFileChanged));
    }
    reach(Checkpoint::fileInspected, file.path());
    auto linkStatus = fileStatus(file.path(), LinkHandling::noFollow);
    if (!linkStatus || identityOf(*linkStatus) != identityOf(status)) {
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
    auto status = fileStatus(url.path(), LinkHandling::noFollow);
    if (!status || !status->isDirectory() || !status->isOwnedByCurrentUser()) {
        return std::nullopt;
    }
    return identityOf(*status);
}

bool Policy::isAppOwnedDirectory(const URL& url) {
    return directoryIdentity(url).has_value();
}

Policy::CheckpointObserver Policy::setCheckpointObserver(CheckpointObserver observer) {
    std::lock_guard lock(observerSlot().mutex);
    return std::exchange(observerSlot().observer, std::move(observer));
}

} // namespace tarvello
