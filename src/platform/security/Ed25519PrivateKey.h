#pragma once

#include "platform/security/Bytes.h"

#include <cstddef>
#include <memory>
#include <optional>

namespace tarvello::platform {

// An Ed25519 signing key held as its 32 raw bytes (the seed); the public key is derived once.
class Ed25519PrivateKey final {
public:
    static constexpr std::size_t rawKeySize = 32;
    static constexpr std::size_t publicKeySize = 32;
    static constexpr std::size_t signatureSize = 64;

    // None unless the bytes are exactly one raw key.
    static std::optional<Ed25519PrivateKey> fromRawRepresentation(ByteView raw);
    // A new key from SecureRandom; none when the random source fails.
    static std::optional<Ed25519PrivateKey> generate();

    const Bytes& rawRepresentation() const { return raw_; }
    const Bytes& publicKeyRawRepresentation() const { return publicKey_; }

    // The 64-byte signature of the message; none when the library fails.
    std::optional<Bytes> signature(ByteView message) const;

private:
    struct Handle;
    Ed25519PrivateKey(Bytes raw, Bytes publicKey, std::shared_ptr<Handle> handle);

    Bytes raw_;
    Bytes publicKey_;
    std::shared_ptr<Handle> handle_;
};

} // namespace tarvello::platform
