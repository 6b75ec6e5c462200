#pragma once

#include "platform/security/Keychain.h"

#include <string>

namespace tarvello {

// Whether learning rows may be written under the current local data key.
class ProtectedLauncherLearningDataState final {
public:
    enum class Case {
        resetBeforeNextWrite,    // the key is gone while rows exist: the next write deletes them
        keyUnavailable,          // the keychain answered with an error status
        unchecked,               // not audited yet
        ready,                   // writes may proceed
        protectedDataUnreadable, // rows could not be counted or do not open under the key
        keyInvalid,              // the keychain item is not a valid key
    };

    static ProtectedLauncherLearningDataState resetBeforeNextWrite(std::string reason) {
        return {Case::resetBeforeNextWrite, std::move(reason), 0};
    }
    static ProtectedLauncherLearningDataState keyUnavailable(platform::KeychainStatus status) {
        return {Case::keyUnavailable, {}, status};
    }
    static ProtectedLauncherLearningDataState unchecked() { return {Case::unchecked, {}, 0}; }
    static ProtectedLauncherLearningDataState ready() { return {Case::ready, {}, 0}; }
    static ProtectedLauncherLearningDataState protectedDataUnreadable() {
        return {Case::protectedDataUnreadable, {}, 0};
    }
    static ProtectedLauncherLearningDataState keyInvalid() { return {Case::keyInvalid, {}, 0}; }

    Case value() const { return case_; }
    // For `resetBeforeNextWrite` only.
    const std::string& reason() const { return reason_; }
    // For `keyUnavailable` only.
    platform::KeychainStatus status() const { return status_; }

    bool operator==(const ProtectedLauncherLearningDataState&) const = default;

private:
    ProtectedLauncherLearningDataState(Case value, std::string reason,
                                       platform::KeychainStatus status)
        : case_(value), reason_(std::move(reason)), status_(status) {}

    Case case_;
    std::string reason_;
    platform::KeychainStatus status_;
};

} // namespace tarvello
