#include "storage/ProtectedValues.h"

#include "platform/core/Hexadecimal.h"
#include "platform/security/AesGcm.h"
#include "platform/security/Base64.h"
#include "platform/security/Hashing.h"
#include "platform/text/UTF8.h"

#include <algorithm>

namespace tarvello {

using namespace platform;

namespace {

constexpr std::string_view subkeySalt = "Kestrel.packetSeed.v7";

} // namespace

std::optional<LocalDataKey> deriveLocalDataSubkey(const LocalDataKey& key,
                                                  std::string_view purpose) {
    auto derived = hkdfSha256(key, byteView(subkeySalt), byteView(purpose), LocalDataKey{}.size());
    if (!derived) {
        return std::nullopt;
    }
    LocalDataKey subkey{};
    std::copy(derived->begin(), derived->end(), subkey.begin());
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
    auto combined = base64Decoded(ciphertext);
    if (!combined) {
        return std::nullopt;
    }
    auto encryptionKey = deriveLocalDataSubkey(key, LocalDataSubkeyPurpose::encryption);
    if (!encryptionKey) {
        return std::nullopt;
    }
    auto plaintext = AesGcm::open(*encryptionKey, *combined, byteView(context));
    if (!plaintext) {
        return std::nullopt;
    }
    auto text = textFromBytes(*plaintext);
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
