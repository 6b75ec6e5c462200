#include "diagnostics/DERReader.h"
#include "platform/net/TestPki.h"

#include <gtest/gtest.h>

#include <variant>

using namespace tarvello;
using namespace tarvello::platform;
using namespace tarvello::testing;

namespace {

using Result = std::variant<std::size_t, DERError>;

Result lengthOf(Bytes bytes) {
    try {
        return DERReader(bytes).readLength();
    } catch (const DERException& exception) {
        return exception.error;
    }
}

std::variant<Bytes, DERError> spkiOf(const Bytes& certificate) {
    try {
        return extractSubjectPublicKeyInfo(certificate);
    } catch (const DERException& exception) {
        return exception.error;
    }
}

// One element in DER, with the shortest length form.
Bytes tlv(std::uint8_t tag, const Bytes& value) {
    Bytes bytes{tag};
    if (value.size() < 0x80) {
        bytes.push_back(static_cast<std::uint8_t>(value.size()));
    } else {
        bytes.push_back(0x82);
        bytes.push_back(static_cast<std::uint8_t>(value.size() >> 8));
        bytes.push_back(static_cast<std::uint8_t>(value.size()));
    }
    bytes.insert(bytes.end(), value.begin(), value.end());
    return bytes;
}

Bytes joined(std::initializer_list<Bytes> parts) {
    Bytes bytes;
    for (const auto& part : parts) {
        bytes.insert(bytes.end(), part.begin(), part.end());
    }
    return bytes;
}

TEST(DERReaderTest, Lengths) {
    const std::pair<Bytes, Result> cases[] = {
        {{0x05}, std::size_t{5}},
        {{0x7F}, std::size_t{127}},
        {{0x81, 0x05}, std::size_t{5}}, // long form that could have been short
        {{0x82, 0x01, 0x00}, std::size_t{256}},
        {{0x84, 0x01, 0x02, 0x03, 0x04}, std::size_t{0x01020304}},
        {{0x80}, DERError::invalidEncoding}, // indefinite
        {{0x85, 1, 2, 3, 4, 5}, DERError::invalidEncoding},
        {{0xFF}, DERError::invalidEncoding},
        {{0x82, 0x01}, DERError::invalidEncoding}, // too few length bytes
        {{}, DERError::invalidEncoding},
    };
    for (const auto& [bytes, expected] : cases) {
        EXPECT_EQ(lengthOf(bytes), expected) << ::testing::PrintToString(bytes);
    }
}

TEST(DERReaderTest, ElementsInSequence) {
    Bytes bytes{0x30, 0x03, 1, 2, 3, 0xA0, 0x81, 0x01, 9};
    DERReader reader(bytes);
    auto first = reader.readElement(0x30);
    EXPECT_EQ(first.tag, 0x30);
    EXPECT_EQ(first.encodedData, (Bytes{0x30, 0x03, 1, 2, 3}));
    EXPECT_EQ(first.valueData, (Bytes{1, 2, 3}));
    auto second = reader.readElement();
    EXPECT_EQ(second.tag, 0xA0);
    EXPECT_EQ(second.encodedData, (Bytes{0xA0, 0x81, 0x01, 9}));
    EXPECT_EQ(second.valueData, (Bytes{9}));
    EXPECT_EQ(reader.peek(), std::nullopt);

    const std::pair<Bytes, DERError> failures[] = {
        {{0x31, 0x00}, DERError::unexpectedTag},
        {{0x30, 0x05, 1, 2}, DERError::invalidEncoding}, // value runs past the end
        {{0x30}, DERError::invalidEncoding},             // no length
        {{}, DERError::invalidEncoding},
    };
    for (const auto& [input, error] : failures) {
        try {
            DERReader(input).readElement(0x30);
            ADD_FAILURE() << ::testing::PrintToString(input);
        } catch (const DERException& exception) {
            EXPECT_EQ(exception.error, error) << ::testing::PrintToString(input);
        }
    }
}

TEST(DERReaderTest, SubjectPublicKeyInfoOfRealCertificates) {
    auto key = makeTestKey();
    for (bool versionOne : {false, true}) {
        SCOPED_TRACE(versionOne ? "version 1, no version element" : "version 3");
        CertificateRequest request;
        request.commonName = "server";
        request.versionOne = versionOne;
        auto certificate = derOf(makeTestCertificate(request, key.get()).get());
        auto outer = DERReader(certificate).readElement(0x30);
        auto tbs = DERReader(outer.valueData).readElement(0x30);
        EXPECT_EQ(tbs.valueData.front() == 0xA0, !versionOne);
        EXPECT_EQ(spkiOf(certificate),
                  (std::variant<Bytes, DERError>(subjectPublicKeyInfoOf(key.get()))));

        // Whatever follows the certificate is not looked at; a cut-off one cannot be walked.
        auto padded = certificate;
        padded.insert(padded.end(), {0xFF, 0xFF});
        EXPECT_EQ(spkiOf(padded), spkiOf(certificate));
        auto truncated = certificate;
        truncated.pop_back();
        EXPECT_EQ(spkiOf(truncated), (std::variant<Bytes, DERError>(DERError::invalidEncoding)));
        auto wrongTag = certificate;
        wrongTag[0] = 0x31;
        EXPECT_EQ(spkiOf(wrongTag), (std::variant<Bytes, DERError>(DERError::unexpectedTag)));
    }
}

TEST(DERReaderTest, SubjectPublicKeyInfoOfHandMadeCertificates) {
    auto field = [](std::uint8_t tag) { return tlv(tag, {0x01}); };
    auto spki = tlv(0x30, {0x05, 0x00});
    auto fields = joined({field(0x02), field(0x30), field(0x30), field(0x30), field(0x30)});
    auto certificate = [](const Bytes& tbs) { return tlv(0x30, tlv(0x30, tbs)); };
    using Expected = std::variant<Bytes, DERError>;
    const std::pair<Bytes, Expected> cases[] = {
        {certificate(joined({fields, spki})), spki},
        {certificate(joined({tlv(0xA0, tlv(0x02, {2})), fields, spki, field(0xA3)})), spki},
        {certificate(joined({fields, tlv(0x31, {0x05, 0x00})})), DERError::unexpectedTag},
        {certificate(joined({field(0x02), field(0x30), field(0x30), field(0x30), spki})),
         DERError::invalidEncoding},                                            // a field short
        {Bytes{0x30, 0x80, 0x30, 0x80, 0x00, 0x00}, DERError::invalidEncoding}, // indefinite
        {tlv(0x30, tlv(0x31, joined({fields, spki}))), DERError::unexpectedTag},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(spkiOf(input), expected) << ::testing::PrintToString(input);
    }
}

} // namespace
