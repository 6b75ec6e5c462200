#include "platform/core/UserDefaults.h"

#include "platform/core/Log.h"
#include "platform/core/PropertyList.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvello::platform {

namespace {

void logLine(const std::string& message) {
    Log::component("UserDefaults", message);
}

enum class ReadOutcome { read, missing, forbidden, unreadable };

ReadOutcome readWholeFile(const std::string& path, std::string& contents) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == EACCES || errno == EPERM) {
            return ReadOutcome::forbidden;
        }
        return errno == ENOENT || errno == ENOTDIR ? ReadOutcome::missing : ReadOutcome::unreadable;
    }
    struct stat status {};
    bool ok = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    char buffer[65536];
    while (ok) {
        auto count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            ok = count == 0;
            break;
        }
        contents.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(fd);
    return ok ? ReadOutcome::read : ReadOutcome::unreadable;
}

bool renameWithoutReplacing(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    // Some file systems cannot refuse to replace; check first instead.
    if ((errno == EINVAL || errno == ENOSYS) && ::access(to.c_str(), F_OK) != 0) {
        return ::rename(from.c_str(), to.c_str()) == 0;
    }
    if (errno == EINVAL || errno == ENOSYS) {
        errno = EEXIST;
    }
    return false;
}

// Keeps every earlier unreadable file: "<path>.unreadable", then "-2", "-3", ...
std::optional<std::string> moveAside(const std::string& path) {
    for (int attempt = 1; attempt <= 1000; ++attempt) {
        auto aside = path + ".unreadable" + (attempt > 1 ? "-" + std::to_string(attempt) : "");
        if (renameWithoutReplacing(path, aside)) {
            return aside;
        }
        if (errno != EEXIST) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

bool textReadsTrue(std::string_view text) {
    auto equalsIgnoringCase = [&](std::string_view word) {
        return text.size() == word.size() &&
               std::equal(text.begin(), text.end(), word.begin(), [](char a, char b) {
                   return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b;
               });
    };
    if (equalsIgnoringCase("yes") || equalsIgnoringCase("true")) {
        return true;
    }
    std::size_t index = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    if (index == text.size()) {
        return false;
    }
    bool nonZero = false;
    for (; index < text.size(); ++index) {
        if (text[index] < '0' || text[index] > '9') {
            return false;
        }
        nonZero = nonZero || text[index] != '0';
    }
    return nonZero;
}

} // namespace

UserDefaults::UserDefaults(Passkey, PropertyDictionary values, bool readOnly)
    : readOnly_(readOnly),
      values_(std::make_move_iterator(values.begin()), std::make_move_iterator(values.end())) {}

UserDefaults::~UserDefaults() {
    save();
}

std::optional<PropertyDictionary> UserDefaults::decodeFile(std::string_view contents) {
    auto decoded = PropertyList::decode(contents);
    if (auto* dictionary = decoded ? decoded->get<PropertyDictionary>() : nullptr) {
        return std::move(*dictionary);
    }
    return std::nullopt;
}

std::shared_ptr<UserDefaults> UserDefaults::makeInMemory(PropertyDictionary values) {
    return std::make_shared<UserDefaults>(Passkey{}, std::move(values), false);
}

std::shared_ptr<UserDefaults> UserDefaults::makePersistent(std::string path, FileWriter writer) {
    auto domain = std::make_shared<UserDefaults>(Passkey{}, PropertyDictionary{}, false);
    domain->persistence_ = std::make_unique<Persistence>();
    domain->persistence_->path = std::move(path);
    domain->persistence_->writer = std::move(writer);
    domain->loadFile();
    return domain;
}

std::shared_ptr<UserDefaults> UserDefaults::makeReadOnly(PropertyDictionary values) {
    return std::make_shared<UserDefaults>(Passkey{}, std::move(values), true);
}

std::shared_ptr<UserDefaults> UserDefaults::openReadOnly(const std::string& path) {
    std::string contents;
    if (readWholeFile(path, contents) != ReadOutcome::read) {
        return nullptr;
    }
    auto values = decodeFile(contents);
    return values ? makeReadOnly(std::move(*values)) : nullptr;
}

UserDefaults& UserDefaults::standard() {
    return serviceSlot().get();
}

ServiceSlot<UserDefaults>& UserDefaults::serviceSlot() {
    static ServiceSlot<UserDefaults> slot([] { return UserDefaults::makeInMemory(); });
    return slot;
}

bool UserDefaults::loadFile() {
    const auto& path = persistence_->path;
    std::string contents;
    auto outcome = readWholeFile(path, contents);
    if (outcome == ReadOutcome::missing) {
        return true;
    }
    if (outcome == ReadOutcome::forbidden) {
        // The file may well be intact: it is left as it is, and never overwritten from here.
        logLine("Cannot open the settings file " + path + ": " + std::strerror(errno) +
                "; it is left as it is and setting changes are kept in memory only");
        persistence_->inMemoryOnly = true;
        return false;
    }
    if (outcome == ReadOutcome::read) {
        if (auto values = decodeFile(contents)) {
            values_ = Values(std::make_move_iterator(values->begin()),
                             std::make_move_iterator(values->end()));
            return true;
        }
    }
    if (auto aside = moveAside(path)) {
        logLine("Could not read the settings file " + path + "; moved it to " + *aside +
                " and started with empty settings");
    } else {
        // Saving now would destroy the user's file, so this session keeps changes in memory.
        logLine("Could not read the settings file " + path +
                " nor move it aside; changes are kept in memory only");
        persistence_->inMemoryOnly = true;
    }
    return false;
}

bool UserDefaults::boolValue(const PropertyValue& value) {
    if (auto* flag = value.get<bool>()) {
        return *flag;
    }
    if (auto* number = value.get<std::int64_t>()) {
        return *number != 0;
    }
    if (auto* number = value.get<double>()) {
        return *number != 0 && !std::isnan(*number);
    }
    if (auto* text = value.get<std::string>()) {
        return textReadsTrue(*text);
    }
    return false;
}

std::optional<std::int64_t> UserDefaults::integerValue(const PropertyValue& value) {
    if (auto* number = value.get<std::int64_t>()) {
        return *number;
    }
    // 2^63 is exact as a double; every double below it truncates into range.
    constexpr double limit = 9223372036854775808.0;
    if (auto* number = value.get<double>(); number && *number >= -limit && *number < limit) {
        return static_cast<std::int64_t>(*number);
    }
    return std::nullopt;
}

std::optional<double> UserDefaults::doubleValue(const PropertyValue& value) {
    if (auto* number = value.get<double>()) {
        return *number;
    }
    if (auto* number = value.get<std::int64_t>()) {
        return static_cast<double>(*number);
    }
    return std::nullopt;
}

std::optional<PropertyValue> UserDefaults::object(std::string_view key) const {
    std::shared_lock lock(mutex_);
    auto found = values_.find(key);
    if (found == values_.end()) {
        return std::nullopt;
    }
    return found->second;
}

template <class T>
std::optional<T> UserDefaults::typed(std::string_view key) const {
    std::shared_lock lock(mutex_);
    auto found = values_.find(key);
    if (found == values_.end()) {
        return std::nullopt;
    }
    if (auto* value = found->second.get<T>()) {
        return *value;
    }
    return std::nullopt;
}

bool UserDefaults::boolForKey(std::string_view key) const {
    std::shared_lock lock(mutex_);
    auto found = values_.find(key);
    return found != values_.end() && boolValue(found->second);
}

std::int64_t UserDefaults::integerForKey(std::string_view key) const {
    std::shared_lock lock(mutex_);
    auto found = values_.find(key);
    return found == values_.end() ? 0 : integerValue(found->second).value_or(0);
}

double UserDefaults::doubleForKey(std::string_view key) const {
    std::shared_lock lock(mutex_);
    auto found = values_.find(key);
    return found == values_.end() ? 0 : doubleValue(found->second).value_or(0);
}

std::optional<std::string> UserDefaults::string(std::string_view key) const {
    return typed<std::string>(key);
}

std::optional<PropertyData> UserDefaults::data(std::string_view key) const {
    return typed<PropertyData>(key);
}

std::optional<Date> UserDefaults::date(std::string_view key) const {
    return typed<Date>(key);
}

std::optional<PropertyArray> UserDefaults::array(std::string_view key) const {
    return typed<PropertyArray>(key);
}

std::optional<std::vector<std::string>> UserDefaults::stringArray(std::string_view key) const {
    auto values = array(key);
    if (!values) {
        return std::nullopt;
    }
    std::vector<std::string> texts;
    texts.reserve(values->size());
    for (const auto& value : *values) {
        const auto* text = value.get<std::string>();
        if (!text) {
            return std::nullopt;
        }
        texts.push_back(*text);
    }
    return texts;
}

std::optional<PropertyDictionary> UserDefaults::dictionary(std::string_view key) const {
    return typed<PropertyDictionary>(key);
}

std::vector<std::string> UserDefaults::keys() const {
    std::shared_lock lock(mutex_);
    std::vector<std::string> result;
    result.reserve(values_.size());
    for (const auto& entry : values_) {
        result.push_back(entry.first);
    }
    return result;
}

bool UserDefaults::set(std::string_view key, PropertyValue value) {
    if (readOnly_) {
        return false;
    }
    if (!PropertyList::canEncode(std::string(key)) || !PropertyList::canEncode(value)) {
        logLine("Refused to store a value under \"" + std::string(key) +
                "\": a property list cannot hold it");
        return false;
    }
    return change(key, std::move(value));
}

bool UserDefaults::removeObject(std::string_view key) {
    return !readOnly_ && change(key, std::nullopt);
}

bool UserDefaults::change(std::string_view key, std::optional<PropertyValue> value) {
    {
        std::unique_lock lock(mutex_);
        auto found = values_.find(key);
        if (value && found != values_.end()) {
            if (found->second == *value) {
                return true;
            }
            found->second = std::move(*value);
        } else if (value) {
            values_.emplace(std::string(key), std::move(*value));
        } else if (found != values_.end()) {
            values_.erase(found);
        } else {
            return true;
        }
        ++generation_;
        changeGeneration_.store(generation_, std::memory_order_release);
    }
    scheduleSave();
    return true;
}

void UserDefaults::scheduleSave() {
    if (!persistence_ || persistence_->inMemoryOnly || persistence_->saveScheduled.exchange(true)) {
        return;
    }
    persistence_->queue.async([weak = weak_from_this()] {
        if (auto self = weak.lock()) {
            self->persistence_->saveScheduled = false;
            self->save();
        }
    });
}

bool UserDefaults::synchronize() {
    return save();
}

bool UserDefaults::canSave() const {
    return !persistence_ || (!persistence_->inMemoryOnly && !persistence_->lastSaveFailed);
}

// Snapshot and write happen under one lock, so a save can never put an older state over a newer
// one; the values stay readable and writable while the file is written.
bool UserDefaults::save() {
    if (!persistence_) {
        return true;
    }
    auto& persistence = *persistence_;
    if (persistence.inMemoryOnly) {
        return false;
    }
    std::lock_guard saveLock(persistence.saveMutex);
    PropertyDictionary snapshot;
    std::uint64_t generation = 0;
    {
        std::shared_lock lock(mutex_);
        if (generation_ == persistence.savedGeneration) {
            return true;
        }
        generation = generation_;
        snapshot.insert(values_.begin(), values_.end());
    }
    auto bytes = PropertyList::encode(std::move(snapshot), PropertyList::Format::binary);
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(persistence.path).parent_path(),
                                        ignored);
    errno = 0;
    bool saved = bytes && persistence.writer(persistence.path, *bytes, 0600);
    int reason = saved ? 0 : errno;
    if (saved) {
        persistence.savedGeneration = generation;
    } else if (!persistence.lastSaveFailed || reason != persistence.lastFailure) {
        // Once per cause: a full disk does not fill the log as well.
        logLine("Could not save the settings file " + persistence.path +
                (reason != 0 ? std::string(": ") + std::strerror(reason) : std::string()));
    }
    persistence.lastSaveFailed = !saved;
    persistence.lastFailure = reason;
    return saved;
}

} // namespace tarvello::platform
