#include "platform/security/Hashing.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>

#include <memory>
#include <vector>

namespace tarvello::platform {

namespace {

// OpenSSL takes non-const pointers for parameters it only reads.
void* mutableData(ByteView bytes) {
    return const_cast<std::uint8_t*>(bytes.data());
}

// Looking an algorithm up is far dearer than using it, and the fetched objects may be shared
// between threads, so each is fetched once for the process.
EVP_MAC* hmacAlgorithm() {
    static EVP_MAC* const algorithm = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    return algorithm;
}

EVP_KDF* hkdfAlgorithm() {
    static EVP_KDF* const algorithm = EVP_KDF_fetch(nullptr, "HKDF", nullptr);
    return algorithm;
}

} // namespace

std::optional<Digest256> sha256(ByteView data) {
    Digest256 digest{};
    std::size_t length = 0;
    if (EVP_Q_digest(nullptr, "SHA256", nullptr, data.data(), data.size(), digest.data(),
                     &length) != 1 ||
        length != digest.size()) {
        return std::nullopt;
    }
    return digest;
}

std::optional<Digest256> hmacSha256(ByteView key, ByteView message) {
    if (!hmacAlgorithm()) {
        return std::nullopt;
    }
    std::unique_ptr<EVP_MAC_CTX, decltype(&EVP_MAC_CTX_free)> context(
        EVP_MAC_CTX_new(hmacAlgorithm()), EVP_MAC_CTX_free);
    char digest[] = "SHA256";
    OSSL_PARAM parameters[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_end(),
    };
    // An empty key is legal for HMAC but OpenSSL wants a non-null pointer for it.
    static const std::uint8_t emptyKey = 0;
    const std::uint8_t* keyData = key.empty() ? &emptyKey : key.data();
    Digest256 mac{};
    std::size_t length = 0;
    if (!context || EVP_MAC_init(context.get(), keyData, key.size(), parameters) != 1 ||
        EVP_MAC_update(context.get(), message.data(), message.size()) != 1 ||
        EVP_MAC_final(context.get(), mac.data(), &length, mac.size()) != 1 ||
        length != mac.size()) {
        return std::nullopt;
    }
    return mac;
}

std::optional<Bytes> hkdfSha256(ByteView inputKeyMaterial, ByteView salt, ByteView info,
                                std::size_t length) {
    if (length == 0 || length > 255 * 32) {
        return std::nullopt;
    }
    if (!hkdfAlgorithm()) {
        return std::nullopt;
    }
    std::unique_ptr<EVP_KDF_CTX, decltype(&EVP_KDF_CTX_free)> context(
        EVP_KDF_CTX_new(hkdfAlgorithm()), EVP_KDF_CTX_free);
    if (!context) {
        return std::nullopt;
    }
    char digest[] = "SHA256";
    // Empty salt and info are left out: OpenSSL refuses empty octet strings, and HKDF treats a
    // missing salt as zeros and a missing info as empty, which is what empty ones mean.
    std::vector<OSSL_PARAM> parameters = {
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, mutableData(inputKeyMaterial),
                                          inputKeyMaterial.size()),
    };
    if (!salt.empty()) {
        parameters.push_back(
            OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, mutableData(salt), salt.size()));
    }
    if (!info.empty()) {
        parameters.push_back(
            OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, mutableData(info), info.size()));
    }
    parameters.push_back(OSSL_PARAM_construct_end());
    Bytes output(length);
    if (EVP_KDF_derive(context.get(), output.data(), output.size(), parameters.data()) != 1) {
        return std::nullopt;
    }
    return output;
}

} // namespace tarvello::platform
