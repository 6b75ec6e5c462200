#pragma once

#include "platform/security/AesGcm.h"
#include "platform/security/Bytes.h"
#include "storage/LocalDataKey.h"

#include <optional>
#include <string>
#include <string_view>

namespace tarvello {

// What a protected value stands for; the same value under two contexts has unrelated tokens,
// and a ciphertext opens only under the context it was sealed with.
struct ProtectedValueContext {
    static constexpr const char* applicationSelectionKey = "launcher.application.selectionKey";
    static constexpr const char* menuApplicationKey = "launcher.menu.applicationKey";
    static constexpr const char* menuCommandKey = "launcher.menu.commandKey";
};

// The purposes the local data key is split into. A thread derives each subkey of a key once.
struct LocalDataSubkeyPurpose {
    static constexpr const char* token = "token";
    static constexpr const char* encryption = "encryption";
};

// Each of these loads the local data key (creating it only when asked) and gives none on any
// failure.
std::optional<LocalDataKey> deriveLocalDataSubkey(std::string_view purpose, bool createIfMissing);
// 64 lower-case hex digits: the keyed hash that stands for the value in lookups.
std::optional<std::string> protectedToken(std::string_view value, std::string_view context,
                                          bool createIfMissing);
// Base64 of nonce, ciphertext and tag.
std::optional<std::string> sealProtectedValue(std::string_view value, std::string_view context,
                                              bool createIfMissing);
std::optional<std::string> openProtectedValue(std::string_view ciphertext,
                                              std::string_view context);

// The same, under a key the caller loaded once for a whole operation, so that an operation over
// many rows asks the keychain once.
std::optional<LocalDataKey> deriveLocalDataSubkey(const LocalDataKey& key,
                                                  std::string_view purpose);
std::optional<std::string> protectedToken(std::string_view value, std::string_view context,
                                          const LocalDataKey& key);
std::optional<std::string> sealProtectedValue(std::string_view value, std::string_view context,
                                              const LocalDataKey& key);
std::optional<std::string> openProtectedValue(std::string_view ciphertext, std::string_view context,
                                              const LocalDataKey& key);

// Opens the values of many rows sealed under one context: the cipher is set up once and each
// value opens into the same buffers.
class ProtectedValueOpener final {
public:
    ProtectedValueOpener(const LocalDataKey& key, std::string_view context);

    // What `openProtectedValue` gives, valid until the next call.
    std::optional<std::string_view> open(std::string_view ciphertext);

private:
    std::optional<platform::AesGcmOpener> cipher_;
    std::string context_;
    platform::Bytes combined_;
    platform::Bytes plaintext_;
};

} // namespace tarvello
