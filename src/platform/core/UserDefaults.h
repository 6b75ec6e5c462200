#pragma once

#include "platform/core/DispatchQueue.h"
#include "platform/core/PropertyValue.h"
#include "platform/core/ServiceSlot.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace tarvello::platform {

// A preferences domain: typed values under string keys, safe to read and write from any thread.
//
// Typed readers never fail: a missing value, or one of another type, reads as absent (false, 0 or
// none). The one conversion is the boolean reading (see `boolValue`); integer and double readers
// accept either kind of number.
//
// A persistent domain keeps its property list in one file. Changes are saved on a background
// queue soon after they are made, or at once by `synchronize()`. A file that cannot be read is
// moved aside, never overwritten, and the domain starts empty.
class UserDefaults final : public std::enable_shared_from_this<UserDefaults> {
    struct Passkey {};

public:
    // Writes the whole file or nothing (the program passes writeFileAtomically).
    using FileWriter =
        std::function<bool(const std::string& path, std::string_view contents, mode_t mode)>;

    static std::shared_ptr<UserDefaults> makeInMemory(PropertyDictionary values = {});
    // The folder of `path` is created when missing.
    static std::shared_ptr<UserDefaults> makePersistent(std::string path, FileWriter writer);
    // Another program's domain, which refuses every write.
    static std::shared_ptr<UserDefaults> makeReadOnly(PropertyDictionary values);
    // Null when the file is missing, unreadable or not a dictionary; the file is left alone.
    static std::shared_ptr<UserDefaults> openReadOnly(const std::string& path);
    // The values a domain's file holds: none when it is not a property-list dictionary.
    static std::optional<PropertyDictionary> decodeFile(std::string_view contents);

    // The program's own domain. In-memory until the program installs its persistent one.
    static UserDefaults& standard();
    // Replaces the standard domain (null restores a fresh in-memory one); returns the previous.
    static ServiceSlot<UserDefaults>& serviceSlot();

    // The boolean reading of any value: a boolean as it is; a number true when non-zero; a text
    // true when it is "YES" or "true" in any case or a decimal integer other than zero (an
    // optional sign, then digits, nothing else); everything else false.
    static bool boolValue(const PropertyValue& value);
    // An integer, or a finite double within range truncated toward zero.
    static std::optional<std::int64_t> integerValue(const PropertyValue& value);
    static std::optional<double> doubleValue(const PropertyValue& value);

    std::optional<PropertyValue> object(std::string_view key) const;
    bool boolForKey(std::string_view key) const;
    std::int64_t integerForKey(std::string_view key) const;
    double doubleForKey(std::string_view key) const;
    std::optional<std::string> string(std::string_view key) const;
    std::optional<PropertyData> data(std::string_view key) const;
    std::optional<Date> date(std::string_view key) const;
    std::optional<PropertyArray> array(std::string_view key) const;
    // An array whose elements are all texts; none for any other value.
    std::optional<std::vector<std::string>> stringArray(std::string_view key) const;
    std::optional<PropertyDictionary> dictionary(std::string_view key) const;
    // Every key held, in ascending order.
    std::vector<std::string> keys() const;

    // False, with nothing changed, when the domain is read-only or the value cannot be stored in
    // a property list (a text with a NUL or invalid UTF-8, or nesting too deep).
    bool set(std::string_view key, PropertyValue value);
    bool removeObject(std::string_view key);
    // Saves pending changes now. True when the file holds every change made before the call
    // (always true for a domain without a file; false while a file that could not be read nor
    // moved aside blocks saving).
    bool synchronize();

    // False while changes cannot reach the domain's file: its last save failed, or the file
    // could not be read and is not to be overwritten. Any thread.
    bool canSave() const;
    bool isReadOnly() const { return readOnly_; }
    // Moves with every change of a value, so a reader on a hot path can keep what it read
    // until this moves (one atomic load, no lock).
    std::uint64_t changeGeneration() const {
        return changeGeneration_.load(std::memory_order_acquire);
    }

    UserDefaults(Passkey, PropertyDictionary values, bool readOnly);
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

private:
    using Values = std::map<std::string, PropertyValue, std::less<>>;

    struct Persistence {
        std::string path;
        FileWriter writer;
        DispatchQueue queue{"co.morvane.Tarvello.user-defaults"};
        std::mutex saveMutex;
        std::uint64_t savedGeneration = 0;
        std::atomic<bool> lastSaveFailed{false};
        int lastFailure = 0;
        std::atomic<bool> inMemoryOnly{false};
        std::atomic<bool> saveScheduled{false};
    };

    template <class T>
    std::optional<T> typed(std::string_view key) const;
    bool change(std::string_view key, std::optional<PropertyValue> value);
    void scheduleSave();
    bool save();
    bool loadFile();

    const bool readOnly_;
    mutable std::shared_mutex mutex_;
    Values values_;
    std::uint64_t generation_ = 0;
    std::atomic<std::uint64_t> changeGeneration_{0};
    std::unique_ptr<Persistence> persistence_;
};

} // namespace tarvello::platform
