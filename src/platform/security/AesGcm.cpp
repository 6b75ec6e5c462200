#include "platform/security/AesGcm.h"

#include "platform/security/SecureRandom.h"

#include <openssl/evp.h>

#include <array>
#include <climits>
#include <memory>

namespace tarvello::platform {

namespace {

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

CipherContext makeContext() {
    return CipherContext(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
}

bool fitsInInt(std::size_t size) {
    return size <= static_cast<std::size_t>(INT_MAX);
}

// Fetched once: looking the cipher up costs more than sealing a short value.
const EVP_CIPHER* cipher() {
    static EVP_CIPHER* const algorithm = EVP_CIPHER_fetch(nullptr, "AES-256-GCM", nullptr);
    return algorithm;
}

bool start(EVP_CIPHER_CTX* context, bool encrypt, ByteView key, ByteView nonce) {
    return cipher() &&
           EVP_CipherInit_ex(context, cipher(), nullptr, nullptr, nullptr, encrypt ? 1 : 0) == 1 &&
           EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(nonce.size()),
                               nullptr) == 1 &&
           EVP_CipherInit_ex(context, nullptr, nullptr, key.data(), nonce.data(), -1) == 1;
}

bool addAssociatedData(EVP_CIPHER_CTX* context, ByteView associatedData) {
    int length = 0;
    return associatedData.empty() ||
           EVP_CipherUpdate(context, nullptr, &length, associatedData.data(),
                            static_cast<int>(associatedData.size())) == 1;
}

// Runs the input through the cipher into `output`, which has room for it.
bool process(EVP_CIPHER_CTX* context, ByteView input, std::uint8_t* output) {
    int length = 0;
    return input.empty() || EVP_CipherUpdate(context, output, &length, input.data(),
                                             static_cast<int>(input.size())) == 1;
}

// GCM writes nothing at the end; the final call computes or checks the tag.
bool finish(EVP_CIPHER_CTX* context) {
    std::array<std::uint8_t, 16> scratch{};
    int length = 0;
    return EVP_CipherFinal_ex(context, scratch.data(), &length) == 1;
}

} // namespace

std::optional<Bytes> AesGcm::seal(ByteView key, ByteView plaintext, ByteView associatedData) {
    std::array<std::uint8_t, nonceSize> nonce{};
    if (SecureRandom::current().copyBytes(nonce) != 0) {
        return std::nullopt;
    }
    return seal(key, nonce, plaintext, associatedData);
}

std::optional<Bytes> AesGcm::seal(ByteView key, ByteView nonce, ByteView plaintext,
                                  ByteView associatedData) {
    if (key.size() != keySize || nonce.size() != nonceSize || !fitsInInt(plaintext.size()) ||
        !fitsInInt(associatedData.size())) {
        return std::nullopt;
    }
    auto context = makeContext();
    Bytes combined(nonceSize + plaintext.size() + tagSize);
    std::copy(nonce.begin(), nonce.end(), combined.begin());
    if (!context || !start(context.get(), true, key, nonce) ||
        !addAssociatedData(context.get(), associatedData) ||
        !process(context.get(), plaintext, combined.data() + nonceSize) || !finish(context.get()) ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(tagSize),
                            combined.data() + nonceSize + plaintext.size()) != 1) {
        return std::nullopt;
    }
    return combined;
}

std::optional<Bytes> AesGcm::open(ByteView key, ByteView combined, ByteView associatedData) {
    AesGcmOpener opener(key);
    Bytes plaintext;
    if (!opener.open(combined, associatedData, plaintext)) {
        return std::nullopt;
    }
    return plaintext;
}

AesGcmOpener::AesGcmOpener(ByteView key) : context_(EVP_CIPHER_CTX_new()) {
    ready_ = context_ && cipher() && key.size() == AesGcm::keySize &&
             EVP_CipherInit_ex(context_, cipher(), nullptr, nullptr, nullptr, 0) == 1 &&
             EVP_CIPHER_CTX_ctrl(context_, EVP_CTRL_GCM_SET_IVLEN,
                                 static_cast<int>(AesGcm::nonceSize), nullptr) == 1 &&
             EVP_CipherInit_ex(context_, nullptr, nullptr, key.data(), nullptr, 0) == 1;
}

AesGcmOpener::~AesGcmOpener() {
    EVP_CIPHER_CTX_free(context_);
}

bool AesGcmOpener::open(ByteView combined, ByteView associatedData, Bytes& plaintext) {
    plaintext.clear();
    if (!ready_ || combined.size() < AesGcm::nonceSize + AesGcm::tagSize ||
        !fitsInInt(combined.size()) || !fitsInInt(associatedData.size())) {
        return false;
    }
    auto nonce = combined.first(AesGcm::nonceSize);
    auto ciphertext =
        combined.subspan(AesGcm::nonceSize, combined.size() - AesGcm::nonceSize - AesGcm::tagSize);
    std::array<std::uint8_t, AesGcm::tagSize> tag{};
    std::copy(combined.end() - AesGcm::tagSize, combined.end(), tag.begin());
    plaintext.resize(ciphertext.size());
    // A new nonce restarts the cipher under the key it already holds.
    if (EVP_CipherInit_ex(context_, nullptr, nullptr, nullptr, nonce.data(), 0) != 1 ||
        !addAssociatedData(context_, associatedData) ||
        !process(context_, ciphertext, plaintext.data()) ||
        EVP_CIPHER_CTX_ctrl(context_, EVP_CTRL_GCM_SET_TAG, static_cast<int>(AesGcm::tagSize),
                            tag.data()) != 1 ||
        !finish(context_)) {
        plaintext.clear();
        return false;
    }
    return true;
}

} // namespace tarvello::platform
