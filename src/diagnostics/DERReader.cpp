#include "diagnostics/DERReader.h"

namespace tarvello {

using namespace platform;

namespace {

constexpr std::uint8_t sequenceTag = 0x30;
constexpr std::uint8_t explicitVersionTag = 0xA0;

} // namespace

std::optional<std::uint8_t> DERReader::peek() const {
    if (position_ >= bytes_.size()) {
        return std::nullopt;
    }
    return bytes_[position_];
}

std::size_t DERReader::readLength() {
    if (position_ >= bytes_.size()) {
        throw DERException(DERError::invalidEncoding);
    }
    auto first = bytes_[position_++];
    if (first < 0x80) {
        return first;
    }
    std::size_t count = first & 0x7F;
    if (count < 1 || count > 4 || bytes_.size() - position_ < count) {
        throw DERException(DERError::invalidEncoding);
    }
    std::size_t length = 0;
    for (std::size_t index = 0; index < count; ++index) {
        length = (length << 8) | bytes_[position_++];
    }
    return length;
}

DERElement DERReader::readElement(std::optional<std::uint8_t> expectedTag) {
    if (position_ >= bytes_.size()) {
        throw DERException(DERError::invalidEncoding);
    }
    auto start = position_;
    auto tag = bytes_[position_++];
    if (expectedTag && tag != *expectedTag) {
        throw DERException(DERError::unexpectedTag);
    }
    auto length = readLength();
    if (length > bytes_.size() - position_) {
        throw DERException(DERError::invalidEncoding);
    }
    auto valueStart = position_;
    position_ += length;
    return DERElement{tag, Bytes(bytes_.begin() + start, bytes_.begin() + position_),
                      Bytes(bytes_.begin() + valueStart, bytes_.begin() + position_)};
}

Bytes extractSubjectPublicKeyInfo(ByteView certificate) {
    auto certificateElement = DERReader(certificate).readElement(sequenceTag);
    auto tbsCertificate = DERReader(certificateElement.valueData).readElement(sequenceTag);
    DERReader fields(tbsCertificate.valueData);
    if (fields.peek() == explicitVersionTag) {
        fields.readElement();
    }
    // serialNumber, signature, issuer, validity, subject
    for (int skipped = 0; skipped < 5; ++skipped) {
        fields.readElement();
    }
    return fields.readElement(sequenceTag).encodedData;
}

} // namespace tarvello
