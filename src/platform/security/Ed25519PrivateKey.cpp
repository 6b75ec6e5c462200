#include "platform/security/Ed25519PrivateKey.h"

#include "platform/security/SecureRandom.h"

#include <openssl/evp.h>

#include <array>

namespace tarvello::platform {

struct Ed25519PrivateKey::Handle {
    explicit Handle(EVP_PKEY* key) : key(key) {}
    ~Handle() { EVP_PKEY_free(key); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    EVP_PKEY* key;
};

Ed25519PrivateKey::Ed25519PrivateKey(Bytes raw, Bytes publicKey, std::shared_ptr<Handle> handle)
    : raw_(std::move(raw)), publicKey_(std::move(publicKey)), handle_(std::move(handle)) {}

std::optional<Ed25519PrivateKey> Ed25519PrivateKey::fromRawRepresentation(ByteView raw) {
    if (raw.size() != rawKeySize) {
        return std::nullopt;
    }
    auto* key = EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, raw.data(), raw.size());
    if (key == nullptr) {
        return std::nullopt;
    }
    auto handle = std::make_shared<Handle>(key);
    Bytes publicKey(publicKeySize);
    std::size_t length = publicKey.size();
    if (EVP_PKEY_get_raw_public_key(key, publicKey.data(), &length) != 1 ||
        length != publicKeySize) {
        return std::nullopt;
    }
    return Ed25519PrivateKey(Bytes(raw.begin(), raw.end()), std::move(publicKey),
                             std::move(handle));
}

std::optional<Ed25519PrivateKey> Ed25519PrivateKey::generate() {
    std::array<std::uint8_t, rawKeySize> seed{};
    if (SecureRandom::current().copyBytes(seed) != 0) {
        return std::nullopt;
    }
    return fromRawRepresentation(seed);
}

std::optional<Bytes> Ed25519PrivateKey::signature(ByteView message) const {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                    &EVP_MD_CTX_free);
    if (!context ||
        EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, handle_->key) != 1) {
        return std::nullopt;
    }
    Bytes signature(signatureSize);
    std::size_t length = signature.size();
    // Ed25519 signs the message itself, so an empty message still needs a valid pointer.
    static const std::uint8_t empty = 0;
    const auto* data = message.empty() ? &empty : message.data();
    if (EVP_DigestSign(context.get(), signature.data(), &length, data, message.size()) != 1 ||
        length != signatureSize) {
        return std::nullopt;
    }
    return signature;
}

} // namespace tarvello::platform
