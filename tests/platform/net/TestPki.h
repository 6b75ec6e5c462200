#pragma once

#include "platform/security/Base64.h"
#include "platform/security/Bytes.h"
#include "platform/security/Hashing.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace tarvello::testing {

using KeyPointer = std::shared_ptr<EVP_PKEY>;
using CertificatePointer = std::shared_ptr<X509>;

inline KeyPointer makeTestKey() {
    return KeyPointer(EVP_EC_gen("P-256"), &EVP_PKEY_free);
}

inline platform::Bytes derOf(X509* certificate) {
    unsigned char* der = nullptr;
    int length = i2d_X509(certificate, &der);
    platform::Bytes bytes(der, der + std::max(length, 0));
    OPENSSL_free(der);
    return bytes;
}

// The DER subjectPublicKeyInfo of a key, as OpenSSL writes it.
inline platform::Bytes subjectPublicKeyInfoOf(EVP_PKEY* key) {
    unsigned char* der = nullptr;
    int length = i2d_PUBKEY(key, &der);
    platform::Bytes bytes(der, der + std::max(length, 0));
    OPENSSL_free(der);
    return bytes;
}

inline std::string pinOf(EVP_PKEY* key) {
    return platform::base64Encoded(*platform::sha256(subjectPublicKeyInfoOf(key)));
}

struct CertificateRequest {
    std::string commonName;
    bool authority = false;
    std::vector<std::string> subjectAlternativeNames; // "DNS:localhost", "IP:127.0.0.1"
    bool versionOne = false;
    long validFromDays = -1;
    long validForDays = 30;
};

// Signs with the issuer's key, or with its own key when there is no issuer.
inline CertificatePointer makeTestCertificate(const CertificateRequest& request, EVP_PKEY* key,
                                              X509* issuer = nullptr,
                                              EVP_PKEY* issuerKey = nullptr) {
    static long serial = 1;
    CertificatePointer certificate(X509_new(), &X509_free);
    X509* raw = certificate.get();
    X509_set_version(raw, request.versionOne ? X509_VERSION_1 : X509_VERSION_3);
    ASN1_INTEGER_set(X509_get_serialNumber(raw), serial++);
    X509_gmtime_adj(X509_getm_notBefore(raw), request.validFromDays * 86400);
    X509_gmtime_adj(X509_getm_notAfter(raw),
                    (request.validFromDays + request.validForDays) * 86400);
    X509_set_pubkey(raw, key);
    auto* name = X509_get_subject_name(raw);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(request.commonName.c_str()),
                               -1, -1, 0);
    X509_set_issuer_name(raw, issuer ? X509_get_subject_name(issuer) : name);
    if (!request.versionOne) {
        X509V3_CTX context;
        X509V3_set_ctx_nodb(&context);
        X509V3_set_ctx(&context, issuer ? issuer : raw, raw, nullptr, nullptr, 0);
        auto add = [&](int nid, const std::string& value) {
            X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
            ASSERT_NE(extension, nullptr) << value;
            X509_add_ext(raw, extension, -1);
            X509_EXTENSION_free(extension);
        };
        add(NID_basic_constraints, request.authority ? "critical,CA:TRUE" : "CA:FALSE");
        add(NID_key_usage,
            request.authority ? "critical,keyCertSign,cRLSign" : "critical,digitalSignature");
        if (!request.authority) {
            add(NID_ext_key_usage, "serverAuth");
        }
        if (!request.subjectAlternativeNames.empty()) {
            std::string names;
            for (const auto& entry : request.subjectAlternativeNames) {
                names += (names.empty() ? "" : ",") + entry;
            }
            add(NID_subject_alt_name, names);
        }
    }
    X509_sign(raw, issuerKey ? issuerKey : key, EVP_sha256());
    return certificate;
}

// A server's key and the chain it presents, leaf first.
struct ServerIdentity {
    KeyPointer key;
    std::vector<CertificatePointer> chain;

    X509* leaf() const { return chain.front().get(); }
};

inline CertificateRequest authorityRequest(std::string commonName) {
    CertificateRequest request;
    request.commonName = std::move(commonName);
    request.authority = true;
    return request;
}

// A private root and intermediate that issue loopback server certificates, and a folder for
// the files the tests write.
class TestAuthority final {
public:
    TestAuthority()
        : rootKey(makeTestKey()), intermediateKey(makeTestKey()),
          root(makeTestCertificate(authorityRequest("Test Root"), rootKey.get())),
          intermediate(makeTestCertificate(authorityRequest("Test Intermediate"),
                                           intermediateKey.get(), root.get(), rootKey.get())) {
        char pattern[] = "/tmp/tarvello-pki-XXXXXX";
        folder_ = ::mkdtemp(pattern);
    }
    ~TestAuthority() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    TestAuthority(const TestAuthority&) = delete;
    TestAuthority& operator=(const TestAuthority&) = delete;

    // For localhost and 127.0.0.1, issued by the intermediate.
    ServerIdentity issueServerIdentity(CertificateRequest request = {}) const {
        if (request.commonName.empty()) {
            request.commonName = "localhost";
        }
        if (request.subjectAlternativeNames.empty()) {
            request.subjectAlternativeNames = {"DNS:localhost", "IP:127.0.0.1"};
        }
        auto key = makeTestKey();
        auto leaf =
            makeTestCertificate(request, key.get(), intermediate.get(), intermediateKey.get());
        return {key, {leaf, intermediate}};
    }

    // The root alone, as a PEM bundle file.
    std::string writeRootBundle() const {
        auto path = folder_ + "/roots.pem";
        auto* file = std::fopen(path.c_str(), "w");
        PEM_write_X509(file, root.get());
        std::fclose(file);
        return path;
    }

    KeyPointer rootKey;
    KeyPointer intermediateKey;
    CertificatePointer root;
    CertificatePointer intermediate;

private:
    std::string folder_;
};

} // namespace tarvello::testing
