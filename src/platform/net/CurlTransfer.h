#pragma once

#include "platform/net/HttpMessage.h"
#include "platform/net/ServerTrust.h"
#include "platform/net/SessionConfiguration.h"
#include "platform/net/UrlError.h"

#include <curl/curl.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace tarvello::platform {

// One HTTPS exchange with one server on a connection of its own: the request goes out only
// after the server's chain has been put to `challenge`. Redirects are not followed here; the
// session decides about each hop.
class CurlTransfer final {
public:
    struct Callbacks {
        std::function<ChallengeDisposition(const ServerTrustChallenge&)> challenge;
        std::function<void(const HttpResponse&)> response;
        std::function<void(ByteView)> data;
    };

    struct Redirect {
        HttpRequest request;
    };
    // Done: the response and its data have been handed on. Or a redirect to follow, or a failure.
    using Outcome = std::variant<std::monostate, Redirect, UrlError>;

    // Fails with badURL for a URL curl cannot read, and refuses anything but https.
    static std::variant<std::unique_ptr<CurlTransfer>, UrlError>
    make(HttpRequest request, const SessionConfiguration& configuration,
         std::chrono::steady_clock::time_point deadline, Callbacks callbacks);

    ~CurlTransfer();
    CurlTransfer(const CurlTransfer&) = delete;
    CurlTransfer& operator=(const CurlTransfer&) = delete;

    CURL* handle() const { return easy_; }
    Outcome finish(CURLcode result);

    // Called from the TLS layer during the handshake.
    int verifyServerChain(void* storeContext);
    std::size_t receiveHeader(const char* data, std::size_t size);
    std::size_t receiveData(const char* data, std::size_t size);

private:
    CurlTransfer(HttpRequest request, Callbacks callbacks);
    bool configure(const SessionConfiguration& configuration,
                   std::chrono::steady_clock::time_point deadline);
    std::optional<HttpRequest> redirectRequest() const;

    HttpRequest request_;
    Callbacks callbacks_;
    std::string host_;
    int port_ = 0;
    CURL* easy_ = nullptr;
    curl_slist* headerList_ = nullptr;
    char errorBuffer_[CURL_ERROR_SIZE] = {};

    // The response being read.
    HttpHeaders headers_;
    int statusCode_ = 0;
    std::optional<std::string> redirectLocation_;
    bool responseDelivered_ = false;

    bool challengeCancelled_ = false;
    bool trustRefused_ = false;
};

} // namespace tarvello::platform
