#include "storage/FakeBackupExclusion.h"
#include "storage/FileSystemTestHelpers.h"
#include "support/TemporaryFolder.h"

#include "storage/SystemErrorText.h"
#include "storage/TarvelloApplicationSupportBackupPolicy.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarvello;
using namespace tarvello::platform;
using namespace tarvello::testing;
using Policy = TarvelloApplicationSupportBackupPolicy;
using Operation = Policy::Operation;
using Failure = Policy::Failure;
using Checkpoint = Policy::Checkpoint;
using Mode = FakeBackupExclusion::Mode;
using ::testing::Contains;
using ::testing::ElementsAre;

namespace tarvello {

void PrintTo(const TarvelloApplicationSupportBackupPolicy::Failure& failure, std::ostream* out) {
    *out << "{" << failure.url.path() << ", " << rawValue(failure.operation) << ", "
         << failure.message << "}";
}

} // namespace tarvello

namespace {

constexpr const char* notAppOwnedDirectory =
    "expected an app-owned directory that is not a symbolic link";
constexpr const char* unknownChildMessage =
    "unclassified Application Support child keeps the container excluded";

ApplicationSupportChildClassification classify(std::string_view name) {
    if (name.starts_with("Tarvello.sqlite3")) {
        return ApplicationSupportChildClassification::protectedFile;
    }
    if (name == ".DS_Store") {
        return ApplicationSupportChildClassification::ignored;
    }
    return ApplicationSupportChildClassification::unclassified;
}

class BackupPolicyTest : public ::testing::Test {
protected:
    ~BackupPolicyTest() override { Policy::setCheckpointObserver({}); }

    URL folderURL() const { return URL::fileURL(folder, true); }
    URL fileURL(const std::string& name) const { return URL::fileURL(path(name)); }
    std::string path(const std::string& name) const { return folder + "/" + name; }
    void makeFolder(mode_t mode = 0755) const {
        std::filesystem::create_directories(folder);
        ::chmod(folder.c_str(), mode);
    }
    // Runs once, at the first time the checkpoint is reached.
    void atCheckpoint(Checkpoint wanted, std::function<void()> action) {
        auto pending = std::make_shared<std::function<void()>>(std::move(action));
        Policy::setCheckpointObserver([wanted, pending](Checkpoint reached, const std::string&) {
            if (reached == wanted && *pending) {
                std::exchange(*pending, nullptr)();
            }
        });
    }
    // Puts a new 0600 file under the name, so that only its inode tells it apart.
    void replaceFile(const std::string& name) const {
        writeFile(path(name + ".new"), "other", 0600);
        std::rename(path(name + ".new").c_str(), path(name).c_str());
    }
    Policy::ReconcileResult reconcile() const {
        return Policy::reconcile(folderURL(), fileManager, classify);
    }

    TemporaryFolder temporary;
    std::string folder = temporary / "Support/co.morvane.Tarvello";
    std::shared_ptr<FakeBackupExclusion> backup = std::make_shared<FakeBackupExclusion>();
    platform::ScopedServiceOverride<BackupExclusionAttribute> installedBackup{backup};
    FileManager fileManager;
};

TEST_F(BackupPolicyTest, PreparingMakesThePrivateFolderAndKeepsItOutOfBackups) {
    // Missing: created with every folder above it.
    EXPECT_EQ(Policy::prepareDirectory(folderURL(), fileManager), std::nullopt);
    EXPECT_EQ(permissionBits(folder), 0700u);
    EXPECT_TRUE(backup->isExcluded(folder));

    // Present but open to others, with inherited and own access-control lists.
    ::chmod(folder.c_str(), 0775);
    bool listsSupported =
        addAccessControlEntry(folder) && addAccessControlEntry(folder, "system.posix_acl_default");
    EXPECT_EQ(Policy::prepareDirectory(URL::fileURL(folder + "/./", true), fileManager),
              std::nullopt);
    EXPECT_EQ(permissionBits(folder), 0700u);
    if (listsSupported) {
        EXPECT_FALSE(hasAccessControlEntries(folder));
    }
}

TEST_F(BackupPolicyTest, PreparingRefusesAFolderThatIsNotTheProgramsOwn) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        std::string message;
    };
    auto elsewhere = temporary / "elsewhere";
    std::filesystem::create_directories(elsewhere);
    std::vector<Case> cases = {
        {"symbolic link to a folder",
         [&](const std::string& at) { ::symlink(elsewhere.c_str(), at.c_str()); },
         systemErrorText(ENOTDIR)}, // a no-follow folder open of a link answers ENOTDIR here
        {"regular file", [](const std::string& at) { writeFile(at); }, systemErrorText(ENOTDIR)},
    };
    if (::geteuid() == 0) {
        cases.push_back({"another user's folder",
                         [](const std::string& at) {
                             std::filesystem::create_directories(at);
                             [[maybe_unused]] auto changed = ::chown(at.c_str(), 65534, 65534);
                         },
                         notAppOwnedDirectory});
    }
    std::filesystem::create_directories(temporary / "Support");
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        std::filesystem::remove_all(folder);
        testCase.make(folder);
        auto failure = Policy::prepareDirectory(folderURL(), fileManager);
        EXPECT_EQ(failure,
                  (Failure{folderURL(), Operation::directoryValidation, testCase.message}));
        EXPECT_FALSE(backup->isExcluded(folder));

        auto pass = reconcile();
        EXPECT_FALSE(pass.success);
        EXPECT_THAT(pass.failures, ElementsAre(Failure{folderURL(), Operation::directoryValidation,
                                                       notAppOwnedDirectory}));
    }
    EXPECT_EQ(permissionBits(elsewhere), 0755u); // never reached through the link
}

TEST_F(BackupPolicyTest, PreparingNoticesTheFolderSwappedUnderneath) {
    struct Case {
        Checkpoint checkpoint;
        const char* message;
    };
    for (const auto& [checkpoint, message] :
         {Case{Checkpoint::directoryChecked,
               "Application Support directory changed while it was being prepared"},
          Case{Checkpoint::directoryExcluded,
               "Application Support directory changed while backup metadata was applied"}}) {
        SCOPED_TRACE(message);
        std::filesystem::remove_all(temporary / "Support");
        makeFolder();
        atCheckpoint(checkpoint, [&] {
            std::filesystem::rename(folder, folder + ".old");
            std::filesystem::create_directories(folder);
        });
        EXPECT_EQ(Policy::prepareDirectory(folderURL(), fileManager),
                  (Failure{folderURL(), Operation::stabilityCheck, message}));
    }
}

TEST_F(BackupPolicyTest, BackupFlagFailuresAreReportedWithWhatWasObserved) {
    makeFolder();
    struct Case {
        Mode mode;
        std::string message;
    };
    for (const auto& [mode, message] :
         {Case{Mode::refuses, "The volume does not support the backup flag"},
          Case{Mode::doesNotPersist, "requested value true but observed false"},
          Case{Mode::readFails, "The backup flag could not be read"}}) {
        SCOPED_TRACE(message);
        backup->setMode(mode);
        EXPECT_EQ(Policy::prepareDirectory(folderURL(), fileManager),
                  (Failure{folderURL(), Operation::backupExclusion, message}));
        EXPECT_EQ(permissionBits(folder), 0700u); // what came before stays applied
    }
}

TEST_F(BackupPolicyTest, HardeningMakesAFilePrivateAndInspectionOnlyLooks) {
    makeFolder();
    auto file = path("Tarvello.sqlite3");
    writeFile(file, "data", 0644);
    bool listsSupported = addAccessControlEntry(file);

    auto before = Policy::inspectProtectedFile(fileURL("Tarvello.sqlite3"));
    ASSERT_FALSE(before.isValid());
    EXPECT_EQ(before.failure()->operation, Operation::fileValidation);
    EXPECT_EQ(before.failure()->message,
              "protected file permissions, ownership, type, or link count changed");
    EXPECT_EQ(permissionBits(file), 0644u);

    auto hardened = Policy::hardenProtectedFile(fileURL("Tarvello.sqlite3"));
    ASSERT_TRUE(hardened.isValid()) << hardened.failure()->message;
    EXPECT_EQ(hardened.identity().inode, inodeOf(file));
    EXPECT_EQ(permissionBits(file), 0600u);
    if (listsSupported) {
        EXPECT_FALSE(hasAccessControlEntries(file));
    }
    EXPECT_TRUE(backup->isExcluded(file));
    EXPECT_TRUE(Policy::inspectProtectedFile(fileURL("Tarvello.sqlite3")).isValid());

    // The flag lost or unreadable afterwards.
    backup->setMode(file, Mode::doesNotPersist);
    EXPECT_EQ(Policy::inspectProtectedFile(fileURL("Tarvello.sqlite3")).failure(),
              (Failure{fileURL("Tarvello.sqlite3"), Operation::backupExclusion,
                       "backup exclusion did not persist"}));
    backup->setMode(file, Mode::readFails);
    EXPECT_EQ(Policy::inspectProtectedFile(fileURL("Tarvello.sqlite3")).failure()->message,
              "The backup flag could not be read");
}

TEST_F(BackupPolicyTest, HardeningRefusesWhatIsNotASingleRegularFile) {
    makeFolder();
    writeFile(temporary / "target", "data", 0644);
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        std::string message;
    };
    const std::string unsafe = "expected an app-owned regular file with exactly one hard link";
    std::vector<Case> cases = {
        {"second hard link",
         [&](const std::string& at) { ::link((temporary / "target").c_str(), at.c_str()); },
         unsafe},
        {"symbolic link",
         [&](const std::string& at) { ::symlink((temporary / "target").c_str(), at.c_str()); },
         systemErrorText(ELOOP)},
        {"folder", [](const std::string& at) { std::filesystem::create_directory(at); }, unsafe},
        {"missing", [](const std::string&) {}, systemErrorText(ENOENT)},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        std::filesystem::remove_all(path("Tarvello.sqlite3"));
        testCase.make(path("Tarvello.sqlite3"));
        auto inspection = Policy::hardenProtectedFile(fileURL("Tarvello.sqlite3"));
        EXPECT_EQ(inspection.failure(), (Failure{fileURL("Tarvello.sqlite3"),
                                                 Operation::fileValidation, testCase.message}));
        EXPECT_EQ(permissionBits(temporary / "target"), 0644u);
        EXPECT_FALSE(backup->isExcluded(path("Tarvello.sqlite3")));
    }
}

TEST_F(BackupPolicyTest, HardeningAndInspectionNoticeAFileReplacedUnderneath) {
    makeFolder();
    struct Case {
        Checkpoint checkpoint;
        std::function<Policy::ProtectedFileInspection(const URL&)> run;
        const char* message;
    };
    for (const auto& [checkpoint, run, message] :
         {Case{Checkpoint::fileHardened, Policy::hardenProtectedFile,
               "file was replaced while it was being hardened"},
          Case{Checkpoint::fileInspected, Policy::inspectProtectedFile,
               "protected file path no longer names the inspected inode"}}) {
        SCOPED_TRACE(message);
        writeFile(path("Tarvello.sqlite3"), "data", 0600);
        backup->setExcluded(path("Tarvello.sqlite3"), true);
        atCheckpoint(checkpoint, [&] { replaceFile("Tarvello.sqlite3"); });
        EXPECT_EQ(run(fileURL("Tarvello.sqlite3")).failure(),
                  (Failure{fileURL("Tarvello.sqlite3"), Operation::stabilityCheck, message}));
    }
}

TEST_F(BackupPolicyTest, APassOverVerifiedFilesLetsTheFolderBeBackedUp) {
    // Empty: both listings agree and the folder is eligible again.
    makeFolder();
    ASSERT_EQ(Policy::prepareDirectory(folderURL(), fileManager), std::nullopt);
    auto empty = reconcile();
    EXPECT_TRUE(empty.success);
    EXPECT_TRUE(empty.failures.empty());
    EXPECT_FALSE(backup->isExcluded(folder));

    for (const auto* name : {"Tarvello.sqlite3", "Tarvello.sqlite3-wal",
                             "Tarvello.sqlite3.corrupt-1700000000", ".DS_Store"}) {
        writeFile(path(name), "data", 0644);
    }
    auto pass = reconcile();
    EXPECT_TRUE(pass.success);
    EXPECT_TRUE(pass.failures.empty());
    EXPECT_FALSE(backup->isExcluded(folder));
    for (const auto* name :
         {"Tarvello.sqlite3", "Tarvello.sqlite3-wal", "Tarvello.sqlite3.corrupt-1700000000"}) {
        EXPECT_EQ(permissionBits(path(name)), 0600u) << name;
        EXPECT_TRUE(backup->isExcluded(path(name))) << name;
    }
    EXPECT_EQ(permissionBits(path(".DS_Store")), 0644u);
    EXPECT_FALSE(backup->isExcluded(path(".DS_Store")));

    auto children = Policy::enumerateProtectedChildren(folderURL(), fileManager, classify);
    EXPECT_THAT(children.urls,
                ElementsAre(fileURL("Tarvello.sqlite3"), fileURL("Tarvello.sqlite3-wal"),
                            fileURL("Tarvello.sqlite3.corrupt-1700000000")));
}

TEST_F(BackupPolicyTest, AnUnknownChildKeepsTheFolderExcludedAndIsLeftAlone) {
    makeFolder();
    writeFile(path("Tarvello.sqlite3"), "data", 0644);
    writeFile(path("notes.txt"), "mine", 0644);
    auto pass = reconcile();
    EXPECT_FALSE(pass.success);
    EXPECT_THAT(pass.failures, ElementsAre(Failure{fileURL("notes.txt"), Operation::unknownChild,
                                                   unknownChildMessage}));
    EXPECT_TRUE(backup->isExcluded(folder));
    EXPECT_EQ(permissionBits(path("notes.txt")), 0644u);

    // Once it is gone the next pass succeeds.
    std::filesystem::remove(path("notes.txt"));
    EXPECT_TRUE(reconcile().success);
    EXPECT_FALSE(backup->isExcluded(folder));
}

TEST_F(BackupPolicyTest, FilesChangedDuringThePassKeepTheFolderExcluded) {
    struct Case {
        Checkpoint checkpoint;
        const char* message;
    };
    for (const auto& [checkpoint, message] :
         {Case{Checkpoint::protectedFilesHardened,
               "protected files changed while backup policy was being reconciled"},
          Case{Checkpoint::containerBackupRestored,
               "protected files changed after restoring container backup eligibility"}}) {
        SCOPED_TRACE(message);
        std::filesystem::remove_all(folder);
        makeFolder();
        writeFile(path("Tarvello.sqlite3"), "data", 0644);
        atCheckpoint(checkpoint, [&] { replaceFile("Tarvello.sqlite3"); });
        auto pass = reconcile();
        EXPECT_FALSE(pass.success);
        EXPECT_THAT(pass.failures,
                    Contains(Failure{folderURL(), Operation::stabilityCheck, message}));
        EXPECT_TRUE(backup->isExcluded(folder));
    }
}

TEST_F(BackupPolicyTest, FailuresOfThePassAreGatheredOnce) {
    makeFolder();
    writeFile(path("Tarvello.sqlite3"), "data", 0644);
    ::link(path("Tarvello.sqlite3").c_str(), (temporary / "second-link").c_str());
    backup->setMode(folder, Mode::refuses);
    auto pass = reconcile();
    EXPECT_FALSE(pass.success);
    Failure refused{folderURL(), Operation::backupExclusion,
                    "The volume does not support the backup flag"};
    EXPECT_THAT(pass.failures,
                ElementsAre(refused,
                            Failure{fileURL("Tarvello.sqlite3"), Operation::fileValidation,
                                    "expected an app-owned regular file with exactly one hard "
                                    "link"},
                            Failure{fileURL("Tarvello.sqlite3"), Operation::fileValidation,
                                    "protected file permissions, ownership, type, or link "
                                    "count changed"}));
    EXPECT_EQ(permissionBits(path("Tarvello.sqlite3")), 0644u);
}

TEST(ExtendedAttributeBackupExclusionTest, TheFlagIsTheSharedAttributeAndNeverFollowsLinks) {
    TemporaryFolder temporary;
    auto file = temporary / "file";
    writeFile(file);
    ExtendedAttributeBackupExclusion attribute;
    if (auto error = attribute.setExcluded(file, true)) {
        GTEST_SKIP() << "no user attributes here: " << *error;
    }
    char value[16] = {};
    auto size = ::getxattr(file.c_str(), "user.xdg.robots.backup", value, sizeof value);
    EXPECT_EQ(std::string(value, static_cast<std::size_t>(std::max<ssize_t>(size, 0))), "false");
    EXPECT_EQ(attribute.read(file).excluded, true);

    EXPECT_EQ(attribute.setExcluded(file, false), std::nullopt);
    EXPECT_EQ(attribute.setExcluded(file, false), std::nullopt); // nothing left to remove
    EXPECT_EQ(attribute.read(file).excluded, false);
    EXPECT_FALSE(hasAttribute(file, "user.xdg.robots.backup"));

    auto link = temporary / "link";
    ::symlink(file.c_str(), link.c_str());
    EXPECT_NE(attribute.setExcluded(link, true), std::nullopt);
    EXPECT_EQ(attribute.read(file).excluded, false);
    EXPECT_EQ(attribute.read(temporary / "missing").excluded, std::nullopt);
}

} // namespace
