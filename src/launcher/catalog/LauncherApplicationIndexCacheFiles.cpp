#include "launcher/catalog/LauncherApplicationIndexCacheStore.h"

#include "platform/core/Log.h"
#include "platform/fs/AccessControlLists.h"
#include "platform/fs/FileDescriptor.h"
#include "platform/fs/FolderEntryCalls.h"
#include "platform/fs/Paths.h"
#include "platform/text/UUID.h"
#include "storage/FileManager.h"

#include <cerrno>
#include <mutex>

namespace tarvello {

using namespace platform;
using Store = LauncherApplicationIndexCacheStore;
using Record = Store::Record;

namespace {

constexpr std::size_t readBlockSize = 65536;
constexpr int temporaryFileAttempts = 4;
constexpr mode_t folderPermissions = 0700;
constexpr mode_t filePermissions = 0600;
const std::string targetName(Store::fileName);

struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// A damaged file as reported: an inode number is reused by a later file, which counts as new,
// and each folder's file is its own.
struct DamageKey {
    std::string folder;
    FileIdentity identity;
    std::uint64_t size = 0;
    double modified = 0;
    bool operator==(const DamageKey&) const = default;
};

struct Candidate {
    std::string data;
    std::vector<Record> records;
    std::optional<FileIdentity> identity;
    std::optional<DamageKey> damage{};

    bool holdsSameAs(const Candidate& other) const {
        return identity == other.identity && data == other.data && records == other.records;
    }
};

enum class ProbeKind { valid, missing, invalid, unsafe };

struct FileProbe {
    ProbeKind kind;
    Candidate candidate{};
};

// What an install may replace: `missing` anything, `invalid` only an absent or invalid file,
// `valid` only the file holding exactly `expected`.
struct Expectation {
    ProbeKind kind;
    const Candidate* expected = nullptr;
};

enum class LookupKind { absent, found, failed };

struct Lookup {
    LookupKind kind;
    FileIdentity identity{};
};

std::mutex& storeLock() {
    static std::mutex lock;
    return lock;
}

// Guarded by the store lock. Once a write replaces the file, damage found later is news even
// when the file looks the same as the one reported.
std::optional<DamageKey>& reportedDamage() {
    static std::optional<DamageKey> reported;
    return reported;
}

template <class Hook, class... Arguments>
bool runHook(const Hook& hook, Arguments&&... arguments) {
    try {
        if (hook) {
            hook(std::forward<Arguments>(arguments)...);
        }
        return true;
    } catch (...) {
        return false;
    }
}

FileIdentity identityOf(const FileStatus& status) {
    return {status.device, status.inode};
}

bool isSafeFile(const FileStatus& status) {
    return status.isRegularFile() && status.isOwnedByCurrentUser() && status.linkCount == 1;
}

std::optional<FileIdentity> folderIdentity(const FileDescriptor& folder) {
    auto status = folder.status();
    if (!status || !status->isDirectory() || !status->isOwnedByCurrentUser()) {
        return std::nullopt;
    }
    return identityOf(*status);
}

std::optional<FileIdentity> openFileIdentity(const FileDescriptor& file) {
    auto status = file.status();
    if (!status || !isSafeFile(*status)) {
        return std::nullopt;
    }
    return identityOf(*status);
}

bool folderPathStillMatches(const FileDescriptor& folder, const FileIdentity& identity,
                            const std::string& path) {
    if (folderIdentity(folder) != identity) {
        return false;
    }
    auto reopened = openFolderWithoutLinks(path);
    return reopened.isOpen() && folderIdentity(reopened) == identity;
}

Lookup lookUp(const FileDescriptor& folder, const std::string& name) {
    errno = 0;
    auto status = folder.childStatus(name);
    if (!status) {
        return {errno == ENOENT ? LookupKind::absent : LookupKind::failed};
    }
    if (!isSafeFile(*status)) {
        return {LookupKind::failed};
    }
    return {LookupKind::found, identityOf(*status)};
}

bool isFoundAs(const Lookup& lookup, const FileIdentity& identity) {
    return lookup.kind == LookupKind::found && lookup.identity == identity;
}

bool hasExactPermissions(const FileDescriptor& item, mode_t permissions) {
    auto status = item.status();
    return status && status->permissions == permissions && !hasAccessControlLists(item);
}

std::string joined(const std::string& folder, const std::string& name) {
    return appendingPathComponent(folder, name);
}

std::string freshName(std::string_view prefix) {
    return std::string(prefix) + "-" + UUID::random().hexDigits();
}

// One write, verification and retirement of the file in one folder.
class CacheFolder final {
public:
    CacheFolder(const Store& store, FileDescriptor folder, FileIdentity identity, std::string path)
        : store_(store), folder_(std::move(folder)), identity_(identity), path_(std::move(path)) {}

    const FileDescriptor& descriptor() const { return folder_; }
    bool pathStillMatches() const { return folderPathStillMatches(folder_, identity_, path_); }

    bool secure() const {
        if (folderIdentity(folder_) != identity_ ||
            !runHook(store_.fileOperations.beforeSetPermissions, folderPermissions, path_) ||
            !removeAccessControlLists(folder_) || !folder_.setPermissions(folderPermissions)) {
            return false;
        }
        return folderIdentity(folder_) == identity_ &&
               hasExactPermissions(folder_, folderPermissions) && pathStillMatches();
    }

    FileProbe probe(const std::string& name) const {
        auto lookup = lookUp(folder_, name);
        if (lookup.kind != LookupKind::found) {
            return {lookup.kind == LookupKind::absent ? ProbeKind::missing : ProbeKind::unsafe};
        }
        auto file = openChildWithoutBlocking(folder_, name);
        auto before = file.isOpen() ? file.status() : std::nullopt;
        if (!before || !isSafeFile(*before) || identityOf(*before) != lookup.identity) {
            return {ProbeKind::unsafe};
        }
        auto maximum = store_.limits.maximumFileSize;
        auto damaged = [&] {
            DamageKey key{path_, lookup.identity, before->size,
                          before->modificationDate.secondsSinceReferenceDate};
            return FileProbe{ProbeKind::invalid, {{}, {}, lookup.identity, key}};
        };
        if (maximum < 0 || before->size > static_cast<std::uint64_t>(maximum)) {
            return damaged();
        }
        auto bytes = readAtMost(file, static_cast<std::size_t>(maximum), readBlockSize);
        auto after = file.status();
        if (!bytes || !after || !isSafeFile(*after) || identityOf(*after) != lookup.identity ||
            after->size != before->size || bytes->size() != before->size) {
            return {ProbeKind::unsafe};
        }
        auto records = Store::decodeRecords(*bytes, store_.limits);
        if (!records) {
            return damaged();
        }
        return {ProbeKind::valid, {std::move(*bytes), std::move(*records), lookup.identity}};
    }

    // Renames `name` aside; the new name when the moved file is still the one expected.
    std::optional<std::string> retire(const std::string& name, const FileIdentity& expected) const {
        auto retired = freshName(".launcher-index-retired");
        if (!renameChildWithoutReplacing(folder_, name, retired)) {
            return std::nullopt;
        }
        if (isFoundAs(lookUp(folder_, retired), expected)) {
            return retired;
        }
        renameChildWithoutReplacing(folder_, retired, name);
        return std::nullopt;
    }

    bool install(const Candidate& candidate, Expectation expectation) const;

private:
    struct Temporary {
        std::string name;
        FileDescriptor file;
    };

    std::optional<Temporary> createTemporary() const;
    std::optional<FileIdentity> fillTemporary(const Temporary& temporary,
                                              const Candidate& candidate) const;
    bool matchesExpectation(const std::string& retired, Expectation expectation) const;
    bool verifyInstalled(const Temporary& temporary, const FileIdentity& identity,
                         const Candidate& candidate) const;
    void discard(Temporary& temporary) const {
        temporary.file = FileDescriptor();
        removeChild(folder_, temporary.name);
    }

    const Store& store_;
    FileDescriptor folder_;
    FileIdentity identity_;
    std::string path_;
};

std::optional<CacheFolder::Temporary> CacheFolder::createTemporary() const {
    for (int attempt = 0; attempt < temporaryFileAttempts; ++attempt) {
        auto name = freshName(".launcher-index-write");
        auto file = createExclusiveChild(folder_, name, filePermissions);
        if (!file.isOpen()) {
            if (errno == EEXIST) {
                continue;
            }
            return std::nullopt;
        }
        Temporary temporary{std::move(name), std::move(file)};
        if (!openFileIdentity(temporary.file)) {
            discard(temporary);
            return std::nullopt;
        }
        return temporary;
    }
    return std::nullopt;
}

std::optional<FileIdentity> CacheFolder::fillTemporary(const Temporary& temporary,
                                                       const Candidate& candidate) const {
    if (!writeAll(temporary.file, candidate.data) ||
        !runHook(store_.fileOperations.beforeSetPermissions, filePermissions,
                 joined(path_, targetName)) ||
        !removeAccessControlLists(temporary.file) ||
        !temporary.file.setPermissions(filePermissions) || !temporary.file.synchronize()) {
        return std::nullopt;
    }
    auto identity = openFileIdentity(temporary.file);
    if (!identity || !hasExactPermissions(temporary.file, filePermissions)) {
        return std::nullopt;
    }
    return identity;
}

bool CacheFolder::matchesExpectation(const std::string& retired, Expectation expectation) const {
    switch (expectation.kind) {
    case ProbeKind::missing:
        return true;
    case ProbeKind::invalid:
        return probe(retired).kind == ProbeKind::invalid;
    case ProbeKind::valid: {
        auto found = probe(retired);
        return found.kind == ProbeKind::valid && expectation.expected &&
               found.candidate.holdsSameAs(*expectation.expected);
    }
    case ProbeKind::unsafe:
        return false;
    }
    return false;
}

bool CacheFolder::verifyInstalled(const Temporary& temporary, const FileIdentity& identity,
                                  const Candidate& candidate) const {
    if (!pathStillMatches()) {
        return false;
    }
    auto found = probe(targetName);
    return found.kind == ProbeKind::valid && found.candidate.identity == identity &&
           found.candidate.data == candidate.data && found.candidate.records == candidate.records &&
           hasExactPermissions(temporary.file, filePermissions);
}

bool CacheFolder::install(const Candidate& candidate, Expectation expectation) const {
    if (!runHook(store_.fileOperations.beforeAtomicWrite, std::string_view(candidate.data),
                 joined(path_, targetName)) ||
        !pathStillMatches()) {
        return false;
    }
    auto target = lookUp(folder_, targetName);
    if (target.kind == LookupKind::failed ||
        (target.kind == LookupKind::absent &&
         (expectation.kind == ProbeKind::unsafe || expectation.kind == ProbeKind::valid))) {
        return false;
    }
    auto temporary = createTemporary();
    if (!temporary) {
        return false;
    }
    auto identity = fillTemporary(*temporary, candidate);
    if (!identity) {
        discard(*temporary);
        return false;
    }
    std::optional<std::string> retired;
    if (target.kind == LookupKind::found) {
        retired = retire(targetName, target.identity);
        if (!retired) {
            discard(*temporary);
            return false;
        }
        if (!matchesExpectation(*retired, expectation)) {
            if (lookUp(folder_, targetName).kind == LookupKind::absent) {
                renameChildWithoutReplacing(folder_, *retired, targetName);
            }
            discard(*temporary);
            return false;
        }
    }
    if (!renameChildWithoutReplacing(folder_, temporary->name, targetName)) {
        if (retired) {
            if (lookUp(folder_, targetName).kind == LookupKind::absent) {
                renameChildWithoutReplacing(folder_, *retired, targetName);
            } else {
                removeChild(folder_, *retired);
            }
        }
        discard(*temporary);
        return false;
    }
    if (retired) {
        removeChild(folder_, *retired);
    }
    // From here on the new file stays, verified or not.
    return verifyInstalled(*temporary, *identity, candidate);
}

// The folder opened by path and checked as the user's own.
std::optional<CacheFolder> openCacheFolder(const Store& store, const std::string& path) {
    auto folder = openFolderWithoutLinks(path);
    auto identity = folder.isOpen() ? folderIdentity(folder) : std::nullopt;
    if (!identity) {
        return std::nullopt;
    }
    return CacheFolder(store, std::move(folder), *identity, path);
}

// Makes at most the last folder of the path.
std::optional<CacheFolder> openOrCreateCurrentFolder(const Store& store) {
    const auto& path = store.currentDirectoryURL;
    errno = 0;
    if (auto folder = openCacheFolder(store, path); folder || errno != ENOENT) {
        return folder;
    }
    auto name = lastPathComponent(path);
    if (!Store::isSafePathComponent(name)) {
        return std::nullopt;
    }
    auto parentPath = deletingLastPathComponent(path);
    auto parent = openFolderWithoutLinks(parentPath);
    auto parentIdentity = parent.isOpen() ? folderIdentity(parent) : std::nullopt;
    if (!parentIdentity || !folderPathStillMatches(parent, *parentIdentity, parentPath) ||
        (!createChildFolder(parent, name, folderPermissions) && errno != EEXIST)) {
        return std::nullopt;
    }
    auto folder = openChildFolder(parent, name);
    auto identity = folder.isOpen() ? folderIdentity(folder) : std::nullopt;
    if (!identity || !folderPathStillMatches(folder, *identity, path)) {
        return std::nullopt;
    }
    return CacheFolder(store, std::move(folder), *identity, path);
}

bool isWithinLimits(const Candidate& candidate, const Store::Limits& limits) {
    if (static_cast<std::int64_t>(candidate.records.size()) > limits.maximumRecordCount ||
        static_cast<std::int64_t>(candidate.data.size()) > limits.maximumFileSize) {
        return false;
    }
    for (const auto& record : candidate.records) {
        if (!Store::isValidRecord(record, limits)) {
            return false;
        }
    }
    return true;
}

bool installCandidate(const Store& store, const Candidate& candidate, Expectation expectation) {
    if (!isWithinLimits(candidate, store.limits)) {
        return false;
    }
    auto folder = openOrCreateCurrentFolder(store);
    if (!folder || !folder->secure() || !folder->install(candidate, expectation)) {
        return false;
    }
    reportedDamage().reset();
    return true;
}

FileProbe probeCurrentFile(const Store& store) {
    errno = 0;
    auto folder = openCacheFolder(store, store.currentDirectoryURL);
    if (!folder) {
        return {errno == ENOENT ? ProbeKind::missing : ProbeKind::unsafe};
    }
    if (!folder->secure()) {
        return {ProbeKind::unsafe};
    }
    return folder->probe(targetName);
}

std::optional<Candidate> legacyCandidate(const Store& store) {
    auto folder = openCacheFolder(store, store.legacyDirectoryURL);
    if (!folder || !folder->pathStillMatches()) {
        return std::nullopt;
    }
    auto found = folder->probe(targetName);
    if (found.kind != ProbeKind::valid) {
        return std::nullopt;
    }
    return std::move(found.candidate);
}

bool verifyCurrentFile(const Store& store, const FileProbe& found) {
    const auto& identity = found.candidate.identity;
    auto folder = identity ? openCacheFolder(store, store.currentDirectoryURL) : std::nullopt;
    if (!folder) {
        return false;
    }
    auto file = openChildWithoutBlocking(folder->descriptor(), targetName);
    auto stillTheFile = [&] {
        return file.isOpen() && openFileIdentity(file) == identity && folder->pathStillMatches() &&
               isFoundAs(lookUp(folder->descriptor(), targetName), *identity);
    };
    if (!stillTheFile()) {
        return false;
    }
    auto again = folder->probe(targetName);
    if (again.kind != ProbeKind::valid || !again.candidate.holdsSameAs(found.candidate)) {
        return false;
    }
    if (hasExactPermissions(file, filePermissions)) {
        return stillTheFile();
    }
    // Rewritten with the right permissions, but only while it still holds this content.
    return installCandidate(store, found.candidate, {ProbeKind::valid, &found.candidate});
}

void retireLegacyFile(const Store& store, const Candidate& candidate) {
    auto folder = openCacheFolder(store, store.legacyDirectoryURL);
    if (!folder || !candidate.identity || !folder->pathStillMatches() ||
        !runHook(store.fileOperations.beforeRetire, joined(store.legacyDirectoryURL, targetName)) ||
        !folder->pathStillMatches()) {
        return;
    }
    auto retired = folder->retire(targetName, *candidate.identity);
    if (!retired) {
        return;
    }
    auto found = folder->probe(*retired);
    if (found.kind == ProbeKind::valid && found.candidate.holdsSameAs(candidate)) {
        removeChild(folder->descriptor(), *retired);
    } else {
        renameChildWithoutReplacing(folder->descriptor(), *retired, targetName);
    }
}

} // namespace

std::optional<Store> LauncherApplicationIndexCacheStore::makeDefault(
    std::shared_ptr<const FileManager> fileManager,
    const std::optional<std::string>& bundleIdentifier) {
    if (!fileManager || !bundleIdentifier || !isSafePathComponent(*bundleIdentifier, 512)) {
        return std::nullopt;
    }
    auto caches = fileManager->cachesDirectory();
    auto applicationSupport = fileManager->applicationSupportDirectory();
    if (!caches || !applicationSupport) {
        return std::nullopt;
    }
    auto current = normalizedDirectoryPath(*caches + "/" + *bundleIdentifier);
    auto legacy = normalizedDirectoryPath(*applicationSupport + "/" + *bundleIdentifier);
    if (!current || !legacy) {
        return std::nullopt;
    }
    return Store{*current, *legacy, std::move(fileManager), Limits{}, FileOperations{}};
}

std::vector<Record> LauncherApplicationIndexCacheStore::loadRecords() const {
    std::lock_guard lock(storeLock());
    auto current = probeCurrentFile(*this);
    switch (current.kind) {
    case ProbeKind::invalid:
        // Said once per damaged file: every load finds it until a write replaces it.
        if (auto& reported = reportedDamage(); reported != current.candidate.damage) {
            reported = current.candidate.damage;
            platform::Log::component("LauncherApplicationIndex",
                                     "ignored the damaged cache file " + currentDirectoryURL + "/" +
                                         targetName + "; the next index replaces it");
        }
        [[fallthrough]];
    case ProbeKind::missing: {
        auto legacy = legacyCandidate(*this);
        if (!legacy) {
            return {};
        }
        if (installCandidate(*this, *legacy, {ProbeKind::invalid})) {
            retireLegacyFile(*this, *legacy);
        }
        return legacy->records;
    }
    case ProbeKind::unsafe: {
        auto legacy = legacyCandidate(*this);
        return legacy ? legacy->records : std::vector<Record>{};
    }
    case ProbeKind::valid:
        if (verifyCurrentFile(*this, current)) {
            if (auto legacy = legacyCandidate(*this)) {
                retireLegacyFile(*this, *legacy);
            }
        }
        return current.candidate.records;
    }
    return {};
}

bool LauncherApplicationIndexCacheStore::writeRecords(const std::vector<Record>& records) const {
    std::lock_guard lock(storeLock());
    auto bytes = encodeRecords(records, limits);
    if (!bytes) {
        return false;
    }
    return installCandidate(*this, {std::move(*bytes), records, std::nullopt},
                            {ProbeKind::missing});
}

} // namespace tarvello
