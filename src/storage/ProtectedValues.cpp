#include "storage/ProtectedValues.h"

#include "platform/core/Hexadecimal.h"
#include "platform/security/AesGcm.h"
#include "platform/security/Base64.h"
#include "platform/security/Hashing.h"
#include "platform/text/UTF8.h"

#include <algorithm>
#include <vector>

namespace tarvello {

using namespace platform;

namespace {

constexpr std::string_view subkeySalt = "Kestrel.packetSeed.v7";

} // namespace

std::optional<LocalDataKey> deriveLocalDataSubkey(const LocalDataKey& key,
                                                  std::string_view purpose) {
    // The key is the installation's, so a thread keeps what it derived: a pass over many rows
    // derives each subkey once, not once per row.
    struct Derived {
        LocalDataKey key;
        std::string purpose;
        LocalDataKey subkey;
    };
    thread_local std::vector<Derived> derived;
    for (const auto& entry : derived) {
        if (entry.purpose == purpose && entry.key == key) {
            return entry.subkey;
        }
    }
    auto bytes = hkdfSha256(key, byteView(subkeySalt), byteView(purpose), LocalDataKey{}.size());
    if (!bytes) {
        return std::nullopt;
    }
    LocalDataKey subkey{};
    std::copy(bytes->begin(), bytes->end(), subkey.begin());
    // Only the latest key's subkeys are worth keeping.
    std::erase_if(derived, [&](const Derived& entry) { return entry.key != key; });
    derived.push_back({key, std::string(purpose), subkey});
    return subkey;
}

std::optional<LocalDataKey> deriveLocalDataSubkey(std::string_view purpose, bool createIfMissing) {
    auto key = loadLocalDataKey(createIfMissing);
    if (!key) {
        return std::nullopt;
    }
    return deriveLocalDataSubkey(*key, purpose);
}

std::optional<std::string> protectedToken(std::string_view value, std::string_view context,
                                          const LocalDataKey& key) {
    auto tokenKey = deriveLocalDataSubkey(key, LocalDataSubkeyPurpose::token);
    if (!tokenKey) {
        return std::nullopt;
    }
    std::string message;
    message.reserve(context.size() + 1 + value.size());
    message.append(context).append("\n").append(value);
    auto mac = hmacSha256(*tokenKey, byteView(message));
    if (!mac) {
        return std::nullopt;
    }
    return lowercaseHexString(*mac);
}

std::optional<std::string> sealProtectedValue(std::string_view value, std::string_view context,
                                              const LocalDataKey& key) {
    auto encryptionKey = deriveLocalDataSubkey(key, LocalDataSubkeyPurpose::encryption);
    if (!encryptionKey) {
        return std::nullopt;
    }
    auto box = AesGcm::seal(*encryptionKey, byteView(value), byteView(context));
    if (!box) {
        return std::nullopt;
    }
    return base64Encoded(*box);
}

std::optional<std::string> openProtectedValue(std::string_view ciphertext, std::string_view context,
                                              const LocalDataKey& key) {
    ProtectedValueOpener opener(key, context);
    auto value = opener.open(ciphertext); // a view into the opener's buffer
    return value ? std::optional<std::string>(*value) : std::nullopt;
}

ProtectedValueOpener::ProtectedValueOpener(const LocalDataKey& key, std::string_view context)
    : context_(context) {
    if (auto encryptionKey = deriveLocalDataSubkey(key, LocalDataSubkeyPurpose::encryption)) {
        cipher_.emplace(*encryptionKey);
    }
}

std::optional<std::string_view> ProtectedValueOpener::open(std::string_view ciphertext) {
    if (!cipher_ || !base64Decode(ciphertext, combined_) ||
        !cipher_->open(combined_, byteView(context_), plaintext_)) {
        return std::nullopt;
    }
    std::string_view text(reinterpret_cast<const char*>(plaintext_.data()), plaintext_.size());
    if (!isValidUTF8(text)) {
        return std::nullopt;
    }
    return text;
}

std::optional<std::string> protectedToken(std::string_view value, std::string_view context,
                                          bool createIfMissing) {
    auto key = loadLocalDataKey(createIfMissing);
    if (!key) {
        return std::nullopt;
    }
    return protectedToken(value, context, *key);
}

std::optional<std::string> sealProtectedValue(std::string_view value, std::string_view context,
                                              bool createIfMissing) {
    auto key = loadLocalDataKey(createIfMissing);
    if (!key) {
        return std::nullopt;
    }
    return sealProtectedValue(value, context, *key);
}

std::optional<std::string> openProtectedValue(std::string_view ciphertext,
                                              std::string_view context) {
    auto key = loadLocalDataKey(false);
    if (!key) {
        return std::nullopt;
    }
    return openProtectedValue(ciphertext, context, *key);
}

} // namespace tarvello
