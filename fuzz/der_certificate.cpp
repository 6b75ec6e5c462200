// A server's certificate as DER bytes: the element reader, the subjectPublicKeyInfo it finds,
// and the pin check built on it.

#include "FuzzSupport.h"
#include "diagnostics/DERReader.h"
#include "diagnostics/TarvelloTLSPinningPolicy.h"

#include <algorithm>

using namespace tarvello;
using fuzz::require;

namespace {

constexpr const char* host = "reports.morvane.co";

class PresentedTrust final : public platform::ServerTrust {
public:
    explicit PresentedTrust(platform::Bytes certificate) : certificate_(std::move(certificate)) {}
    std::int32_t setSslPolicy(std::string_view) override { return 0; }
    Evaluation evaluate() override { return {true, std::nullopt}; }
    std::vector<platform::Bytes> certificateChain() const override { return {certificate_}; }

private:
    platform::Bytes certificate_;
};

bool contains(platform::ByteView whole, const platform::Bytes& part) {
    return std::search(whole.begin(), whole.end(), part.begin(), part.end()) != whole.end();
}

// Every element the reader returns lies inside the input and frames its own value.
void walkElements(platform::ByteView bytes, int depth) {
    DERReader reader(bytes);
    try {
        while (reader.peek()) {
            auto element = reader.readElement();
            require(element.encodedData.size() >= element.valueData.size() + 2,
                    "an element is longer than its value by its header");
            require(std::equal(element.valueData.rbegin(), element.valueData.rend(),
                               element.encodedData.rbegin()),
                    "an element ends with its value");
            require(element.encodedData.front() == element.tag, "an element starts with its tag");
            if (depth < 8 && (element.tag & 0x20) != 0) {
                walkElements(element.valueData, depth + 1);
            }
        }
    } catch (const DERException&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::ByteView input(data, size);
    walkElements(input, 0);

    platform::Bytes info;
    try {
        info = extractSubjectPublicKeyInfo(input);
    } catch (const DERException&) {
        return 0;
    }
    require(contains(input, info), "the public key info is a part of the certificate");
    require(!info.empty() && info.front() == 0x30, "the public key info is a SEQUENCE");
    auto reread = DERReader(info).readElement(0x30);
    require(reread.encodedData == info, "the public key info is one whole element");

    // The certificate must satisfy a policy that pins its own key, and no other.
    auto pin = subjectPublicKeyInfoPin(info);
    require(!pin.empty(), "every public key info has a pin");
    PresentedTrust trust(platform::Bytes(input.begin(), input.end()));
    TarvelloTLSPinningPolicy own({host}, {{host, {pin}}});
    own.validate(trust, host);
    TarvelloTLSPinningPolicy other({host},
                                   {{host, {"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA="}}});
    try {
        other.validate(trust, host);
        require(false, "a foreign pin is refused");
    } catch (const PinningException& refusal) {
        require(refusal.error.kind == PinningError::Kind::pinMismatch, "refused as a mismatch");
    }
    return 0;
}
