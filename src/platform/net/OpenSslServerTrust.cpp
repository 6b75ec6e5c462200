#include "platform/net/OpenSslServerTrust.h"

#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>

#include <string>

namespace tarvello::platform {

namespace {

bool isAddressLiteral(const std::string& host) {
    unsigned char buffer[sizeof(in6_addr)];
    return inet_pton(AF_INET, host.c_str(), buffer) == 1 ||
           inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

} // namespace

std::int32_t OpenSslServerTrust::setSslPolicy(std::string_view host) {
    constexpr std::int32_t invalidParameter = -50;
    auto* parameters = X509_STORE_CTX_get0_param(store_);
    std::string name(host);
    if (parameters == nullptr || name.empty() || name.find('\0') != std::string::npos) {
        return invalidParameter;
    }
    X509_VERIFY_PARAM_set_hostflags(parameters, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    bool set = isAddressLiteral(name)
                   ? X509_VERIFY_PARAM_set1_host(parameters, nullptr, 0) == 1 &&
                         X509_VERIFY_PARAM_set1_ip_asc(parameters, name.c_str()) == 1
                   : X509_VERIFY_PARAM_set1_host(parameters, name.data(), name.size()) == 1;
    return set ? 0 : invalidParameter;
}

// OpenSSL verifies a store context only once, so the verdict is kept.
ServerTrust::Evaluation OpenSslServerTrust::evaluate() {
    if (!evaluation_) {
        bool trusted = X509_verify_cert(store_) == 1;
        evaluation_ = Evaluation{trusted, std::nullopt};
        if (!trusted) {
            evaluation_->error = X509_verify_cert_error_string(X509_STORE_CTX_get_error(store_));
        }
    }
    return *evaluation_;
}

std::vector<Bytes> OpenSslServerTrust::certificateChain() const {
    std::vector<X509*> certificates;
    if (auto* verified = evaluation_ ? X509_STORE_CTX_get0_chain(store_) : nullptr) {
        for (int index = 0; index < sk_X509_num(verified); ++index) {
            certificates.push_back(sk_X509_value(verified, index));
        }
    } else {
        // Not verified yet: what the server sent, leaf first.
        auto* leaf = X509_STORE_CTX_get0_cert(store_);
        if (leaf != nullptr) {
            certificates.push_back(leaf);
        }
        auto* presented = X509_STORE_CTX_get0_untrusted(store_);
        for (int index = 0; presented && index < sk_X509_num(presented); ++index) {
            auto* certificate = sk_X509_value(presented, index);
            if (certificate != leaf) {
                certificates.push_back(certificate);
            }
        }
    }
    std::vector<Bytes> chain;
    for (auto* certificate : certificates) {
        unsigned char* der = nullptr;
        int length = i2d_X509(certificate, &der);
        if (length <= 0) {
            break;
        }
        chain.emplace_back(der, der + length);
        OPENSSL_free(der);
    }
    return chain;
}

} // namespace tarvello::platform
