#pragma once

#include "platform/security/Bytes.h"

#include <cstddef>
#include <optional>

struct evp_cipher_ctx_st;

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

// Opens many boxes under one key: the cipher and its key are set up once, and each box opens
// into the caller's buffer.
class AesGcmOpener final {
public:
    // A key of the wrong size opens nothing.
    explicit AesGcmOpener(ByteView key);
    ~AesGcmOpener();
    AesGcmOpener(const AesGcmOpener&) = delete;
    AesGcmOpener& operator=(const AesGcmOpener&) = delete;

    // The plaintext into `plaintext`; false wherever `AesGcm::open` gives none.
    bool open(ByteView combined, ByteView associatedData, Bytes& plaintext);

private:
    evp_cipher_ctx_st* context_ = nullptr;
    bool ready_ = false;
};

} // namespace tarvello::platform
