#pragma once

#include "platform/security/Bytes.h"

#include <cstddef>
#include <optional>

namespace tarvello::platform {

// AES-256-GCM in its combined form: 12-byte nonce, ciphertext (as long as the plaintext),
// 16-byte tag.
struct AesGcm {
    static constexpr std::size_t keySize = 32;
    static constexpr std::size_t nonceSize = 12;
    static constexpr std::size_t tagSize = 16;

    // Seals under a fresh nonce from SecureRandom. None for a key of the wrong size or when the
    // random source or the cipher fails.
    static std::optional<Bytes> seal(ByteView key, ByteView plaintext, ByteView associatedData);
    static std::optional<Bytes> seal(ByteView key, ByteView nonce, ByteView plaintext,
                                     ByteView associatedData);
    // None when the box is shorter than nonce and tag, or does not authenticate.
    static std::optional<Bytes> open(ByteView key, ByteView combined, ByteView associatedData);
};

} // namespace tarvello::platform
