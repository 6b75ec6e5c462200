#pragma once

#include "platform/fs/URL.h"
#include "storage/ApplicationSupportChildClassification.h"
#include "storage/FileManager.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvello {

// The rules that keep the program's folder under Application Support and its protected files
// private to the user, out of backups while anything there is unverified, and that notice a
// folder or file swapped underneath them. Every check runs on an open descriptor and is then
// confirmed against the path by device and inode. Nothing throws: each problem comes back as a
// `Failure`, and the caller decides what to log and whether to go on.
//
// Files are inspected through O_PATH descriptors: closing an ordinary descriptor of a file that
// SQLite has open would drop the process's POSIX locks on it, the ones that tell other processes
// the database and its write-ahead log are in use.
struct TarvelloApplicationSupportBackupPolicy {
    TarvelloApplicationSupportBackupPolicy() = delete;

    enum class Operation {
        directoryValidation,
        directoryEnumeration,
        unknownChild,
        fileValidation,
        permissions,
        backupExclusion,
        stabilityCheck,
    };

    struct Failure {
        platform::URL url;
        Operation operation;
        std::string message;

        bool operator==(const Failure&) const = default;
    };

    struct FileIdentity {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;

        auto operator<=>(const FileIdentity&) const = default;
    };

    class ProtectedFileInspection {
    public:
        static ProtectedFileInspection valid(FileIdentity identity) {
            return ProtectedFileInspection(identity, std::nullopt);
        }
        static ProtectedFileInspection failure(Failure failure) {
            return ProtectedFileInspection(FileIdentity{}, std::move(failure));
        }

        bool isValid() const { return !failure_; }
        const FileIdentity& identity() const { return identity_; }
        const std::optional<Failure>& failure() const { return failure_; }

    private:
        ProtectedFileInspection(FileIdentity identity, std::optional<Failure> failure)
            : identity_(identity), failure_(std::move(failure)) {}

        FileIdentity identity_;
        std::optional<Failure> failure_;
    };

    using ChildClassifier = std::function<ApplicationSupportChildClassification(std::string_view)>;

    struct ReconcileResult {
        bool success = false;
        std::vector<Failure> failures;
    };

    struct ProtectedChildren {
        std::vector<platform::URL> urls; // sorted by name
        std::optional<Failure> failure;
    };

    struct BackupExclusionReading {
        std::optional<bool> excluded;
        std::string errorDescription;
    };

    // Creates the folder when missing (0700), then makes it an app-owned 0700 folder without
    // access-control entries, excluded from backup.
    static std::optional<Failure> prepareDirectory(const platform::URL& folder,
                                                   const FileManager& fileManager);
    // Makes one file an app-owned 0600 regular file with one link, without access-control
    // entries, excluded from backup, and verifies the result.
    static ProtectedFileInspection hardenProtectedFile(const platform::URL& file);
    // The same checks, changing nothing.
    static ProtectedFileInspection inspectProtectedFile(const platform::URL& file);
    // Hardens every protected child and lets the folder be backed up again only when all of
    // them verify, the same before and after, and no unknown child is there.
    static ReconcileResult reconcile(const platform::URL& folder, const FileManager& fileManager,
                                     const ChildClassifier& classifier);

    static std::optional<Failure> applyBackupExclusion(bool requested, const platform::URL& url);
    static ProtectedChildren enumerateProtectedChildren(const platform::URL& folder,
                                                        const FileManager& fileManager,
                                                        const ChildClassifier& classifier);
    static ReconcileResult keepContainerExcluded(const platform::URL& folder,
                                                 std::vector<Failure> failures);
    static BackupExclusionReading readBackupExclusion(const platform::URL& url);
    static std::optional<FileIdentity> directoryIdentity(const platform::URL& url);
    static bool isAppOwnedDirectory(const platform::URL& url);

    // Moments between a check and its confirmation, where tests swap files underneath.
    enum class Checkpoint {
        directoryChecked,        // prepareDirectory, before the first identity check
        directoryExcluded,       // prepareDirectory, before the second identity check
        fileHardened,            // hardenProtectedFile, before its inspection
        fileInspected,           // inspectProtectedFile, before the path is compared
        protectedFilesHardened,  // reconcile, before the second listing
        containerBackupRestored, // reconcile, before the third listing
    };
    using CheckpointObserver = std::function<void(Checkpoint, const std::string& path)>;
    static CheckpointObserver setCheckpointObserver(CheckpointObserver observer);
};

std::string_view rawValue(TarvelloApplicationSupportBackupPolicy::Operation operation);
std::optional<TarvelloApplicationSupportBackupPolicy::Operation>
applicationSupportOperationFromRawValue(std::string_view raw);

} // namespace tarvello
