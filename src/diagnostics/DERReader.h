#pragma once

#include "platform/security/Bytes.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>

namespace tarvello {

enum class DERError { invalidEncoding, unexpectedTag };

struct DERException : std::exception {
    explicit DERException(DERError error) : error(error) {}
    const char* what() const noexcept override {
        return error == DERError::invalidEncoding ? "invalid DER encoding" : "unexpected DER tag";
    }
    DERError error;
};

struct DERElement {
    std::uint8_t tag = 0;
    // From the identifier byte to the end of the value.
    platform::Bytes encodedData;
    platform::Bytes valueData;
};

// Reads DER elements one after another. Identifier bytes are taken as single bytes, and long
// lengths that could have been short are accepted; what a certificate needs, nothing more.
class DERReader final {
public:
    explicit DERReader(platform::ByteView bytes) : bytes_(bytes) {}

    // Throws DERException.
    DERElement readElement(std::optional<std::uint8_t> expectedTag = std::nullopt);
    std::size_t readLength();

    std::optional<std::uint8_t> peek() const;

private:
    platform::ByteView bytes_;
    std::size_t position_ = 0;
};

// The complete DER encoding of a certificate's subjectPublicKeyInfo. Throws DERException.
platform::Bytes extractSubjectPublicKeyInfo(platform::ByteView certificate);

} // namespace tarvello
