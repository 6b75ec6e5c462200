#include "platform/net/CurlTransfer.h"

#include "platform/net/CurlLibrary.h"
#include "platform/net/OpenSslServerTrust.h"
#include "platform/net/TrustAnchors.h"

#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace tarvello::platform {

namespace {

// Every transfer is made only once the library is loaded.
const CurlLibrary& curl() {
    return *CurlLibrary::loaded();
}

using UrlHandle = std::unique_ptr<CURLU, decltype(CurlLibrary::url_cleanup)>;

std::optional<std::string> urlPart(CURLU* url, CURLUPart part, unsigned flags = 0) {
    char* value = nullptr;
    if (curl().url_get(url, part, &value, flags) != CURLUE_OK || value == nullptr) {
        return std::nullopt;
    }
    std::string text(value);
    curl().free(value);
    return text;
}

// The URL as curl will read it, so that the host judged is the host connected to.
UrlHandle parsedUrl(const std::string& text) {
    UrlHandle url(curl().url(), curl().url_cleanup);
    if (url && curl().url_set(url.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) !=
                   CURLUE_OK) {
        url.reset();
    }
    return url;
}

bool isRedirectStatus(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::string_view trimmed(std::string_view text) {
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// A header name is an HTTP token; a value never carries a line break or a NUL, which would let
// it end the header early and add others to the request.
bool isSendableHeader(const std::string& name, const std::string& value) {
    auto isTokenCharacter = [](unsigned char c) {
        return std::isalnum(c) || std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) !=
                                      std::string_view::npos;
    };
    return !name.empty() && std::all_of(name.begin(), name.end(), isTokenCharacter) &&
           value.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
}

int verifyCallback(X509_STORE_CTX* store, void* transfer) {
    return static_cast<CurlTransfer*>(transfer)->verifyServerChain(store);
}

CURLcode configureTlsContext(CURL*, void* sslContext, void* transfer) {
    curl().ssl_ctx_set_cert_verify_callback(static_cast<SSL_CTX*>(sslContext), &verifyCallback,
                                            transfer);
    return CURLE_OK;
}

std::size_t headerCallback(char* data, std::size_t size, std::size_t count, void* transfer) {
    return static_cast<CurlTransfer*>(transfer)->receiveHeader(data, size * count);
}

std::size_t writeCallback(char* data, std::size_t size, std::size_t count, void* transfer) {
    return static_cast<CurlTransfer*>(transfer)->receiveData(data, size * count);
}

UrlErrorCode errorCode(CURLcode result) {
    switch (result) {
    case CURLE_OPERATION_TIMEDOUT:
        return UrlErrorCode::timedOut;
    case CURLE_COULDNT_RESOLVE_HOST:
        return UrlErrorCode::cannotFindHost;
    case CURLE_COULDNT_CONNECT:
        return UrlErrorCode::cannotConnectToHost;
    case CURLE_UNSUPPORTED_PROTOCOL:
        return UrlErrorCode::unsupportedURL;
    case CURLE_URL_MALFORMAT:
        return UrlErrorCode::badURL;
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
        return UrlErrorCode::networkConnectionLost;
    case CURLE_WEIRD_SERVER_REPLY:
        return UrlErrorCode::badServerResponse;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
        return UrlErrorCode::secureConnectionFailed;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        return UrlErrorCode::serverCertificateUntrusted;
    case CURLE_ABORTED_BY_CALLBACK:
        return UrlErrorCode::cancelled;
    default:
        return UrlErrorCode::unknown;
    }
}

} // namespace

std::variant<std::unique_ptr<CurlTransfer>, UrlError>
CurlTransfer::make(HttpRequest request, const SessionConfiguration& configuration,
                   std::chrono::steady_clock::time_point deadline, Callbacks callbacks) {
    if (CurlLibrary::loaded() == nullptr) {
        return UrlError{UrlErrorCode::unknown, "HTTPS is unavailable: libcurl could not be loaded"};
    }
    auto url = parsedUrl(request.url);
    auto scheme = url ? urlPart(url.get(), CURLUPART_SCHEME) : std::nullopt;
    auto host = url ? urlPart(url.get(), CURLUPART_HOST) : std::nullopt;
    auto port = url ? urlPart(url.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT) : std::nullopt;
    if (!scheme || !host || host->empty()) {
        return UrlError{UrlErrorCode::badURL, "unreadable URL " + request.url};
    }
    std::transform(scheme->begin(), scheme->end(), scheme->begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (*scheme != "https") {
        return UrlError{UrlErrorCode::appTransportSecurityRequiresSecureConnection,
                        "only https may be loaded: " + request.url};
    }
    for (const auto& [name, value] : request.headers) {
        if (!isSendableHeader(name, value)) {
            return UrlError{UrlErrorCode::badURL, "the header \"" + name + "\" cannot be sent"};
        }
    }
    std::unique_ptr<CurlTransfer> transfer(
        new CurlTransfer(std::move(request), std::move(callbacks)));
    transfer->host_ = *host;
    if (transfer->host_.size() > 2 && transfer->host_.front() == '[' &&
        transfer->host_.back() == ']') {
        transfer->host_ = transfer->host_.substr(1, transfer->host_.size() - 2);
    }
    transfer->port_ = port ? std::atoi(port->c_str()) : 443;
    if (!transfer->configure(configuration, deadline)) {
        return UrlError{UrlErrorCode::unknown, "the request could not be prepared"};
    }
    return transfer;
}

CurlTransfer::CurlTransfer(HttpRequest request, Callbacks callbacks)
    : request_(std::move(request)), callbacks_(std::move(callbacks)), easy_(curl().easy_init()) {}

CurlTransfer::~CurlTransfer() {
    if (easy_ != nullptr) {
        curl().easy_cleanup(easy_);
    }
    curl().slist_free_all(headerList_);
}

bool CurlTransfer::configure(const SessionConfiguration& configuration,
                             std::chrono::steady_clock::time_point deadline) {
    if (easy_ == nullptr) {
        return false;
    }
    auto requestTimeout =
        request_.timeoutInterval.value_or(configuration.timeoutIntervalForRequest);
    auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(
                         deadline - std::chrono::steady_clock::now())
                         .count();
    bool ok = true;
    auto set = [&](CURLoption option, auto value) {
        ok = ok && curl().easy_setopt(easy_, option, value) == CURLE_OK;
    };
    set(CURLOPT_URL, request_.url.c_str());
    set(CURLOPT_PROTOCOLS_STR, "https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "https");
    set(CURLOPT_FOLLOWLOCATION, 0L);
    set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_ERRORBUFFER, errorBuffer_);
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    set(CURLOPT_SSLVERSION,
        configuration.tlsMinimumSupportedProtocolVersion == TlsProtocolVersion::tls13
            ? static_cast<long>(CURL_SSLVERSION_TLSv1_3)
            : static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    if (auto anchors = TrustAnchors::bundleFile()) {
        set(CURLOPT_CAINFO, anchors->c_str());
        set(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
    }
    set(CURLOPT_SSL_CTX_FUNCTION, &configureTlsContext);
    set(CURLOPT_SSL_CTX_DATA, static_cast<void*>(this));
    // Every connection gets a full handshake of its own (no reuse, no resumed TLS session), so
    // every server is judged, for its own host, before anything is sent.
    set(CURLOPT_FORBID_REUSE, 1L);
    set(CURLOPT_FRESH_CONNECT, 1L);
    set(CURLOPT_SSL_SESSIONID_CACHE, 0L);
    set(CURLOPT_HEADERFUNCTION, &headerCallback);
    set(CURLOPT_HEADERDATA, static_cast<void*>(this));
    set(CURLOPT_WRITEFUNCTION, &writeCallback);
    set(CURLOPT_WRITEDATA, static_cast<void*>(this));
    set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(requestTimeout * 1000));
    set(CURLOPT_LOW_SPEED_LIMIT, 1L);
    set(CURLOPT_LOW_SPEED_TIME, std::max(1L, static_cast<long>(std::ceil(requestTimeout))));
    set(CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<long long>(1, remaining)));

    const auto& method = request_.method;
    if (method == "GET") {
        set(CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD") {
        set(CURLOPT_NOBODY, 1L);
    } else {
        if (method != "POST") {
            set(CURLOPT_CUSTOMREQUEST, method.c_str());
        }
        if (method == "POST" || !request_.body.empty()) {
            set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request_.body.size()));
            set(CURLOPT_COPYPOSTFIELDS,
                request_.body.empty() ? "" : reinterpret_cast<const char*>(request_.body.data()));
        }
    }
    auto append = [&](const std::string& line) {
        auto* list = curl().slist_append(headerList_, line.c_str());
        ok = ok && list != nullptr;
        if (list != nullptr) {
            headerList_ = list;
        }
    };
    for (const auto& [name, value] : request_.headers) {
        append(name + ": " + value);
    }
    // Neither a 100-continue pause nor a form content type the caller did not ask for.
    append("Expect:");
    if (!headerValue(request_.headers, "Content-Type")) {
        append("Content-Type:");
    }
    set(CURLOPT_HTTPHEADER, headerList_);
    return ok;
}

int CurlTransfer::verifyServerChain(void* storeContext) {
    auto* store = static_cast<X509_STORE_CTX*>(storeContext);
    OpenSslServerTrust trust(store);
    auto disposition = ChallengeDisposition::performDefaultHandling;
    try {
        if (callbacks_.challenge) {
            disposition = callbacks_.challenge(ServerTrustChallenge{host_, port_, trust});
        }
    } catch (...) {
        disposition = ChallengeDisposition::cancelAuthenticationChallenge;
    }
    switch (disposition) {
    case ChallengeDisposition::useCredential:
        X509_STORE_CTX_set_error(store, X509_V_OK);
        return 1;
    case ChallengeDisposition::performDefaultHandling:
        if (trust.setSslPolicy(host_) == 0 && trust.evaluate().trusted) {
            return 1;
        }
        trustRefused_ = true;
        break;
    case ChallengeDisposition::cancelAuthenticationChallenge:
        challengeCancelled_ = true;
        break;
    }
    if (X509_STORE_CTX_get_error(store) == X509_V_OK) {
        X509_STORE_CTX_set_error(store, X509_V_ERR_APPLICATION_VERIFICATION);
    }
    return 0;
}

std::size_t CurlTransfer::receiveHeader(const char* data, std::size_t size) {
    auto line = trimmed(std::string_view(data, size));
    if (line.starts_with("HTTP/")) {
        headers_.clear();
        redirectLocation_.reset();
        return size;
    }
    if (!line.empty()) {
        auto colon = line.find(':');
        if (colon != std::string_view::npos) {
            headers_.emplace_back(std::string(trimmed(line.substr(0, colon))),
                                  std::string(trimmed(line.substr(colon + 1))));
        }
        return size;
    }
    // The end of one header block: an interim answer, a redirect, or the response.
    long status = 0;
    curl().easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200) {
        return size;
    }
    statusCode_ = static_cast<int>(status);
    if (auto location = headerValue(headers_, "Location"); location && isRedirectStatus(status)) {
        redirectLocation_ = *location;
        return size;
    }
    responseDelivered_ = true;
    try {
        if (callbacks_.response) {
            callbacks_.response(HttpResponse{request_.url, statusCode_, headers_});
        }
    } catch (...) {
        return 0;
    }
    return size;
}

std::size_t CurlTransfer::receiveData(const char* data, std::size_t size) {
    // The body of a redirect is never shown to anyone.
    if (!responseDelivered_ || redirectLocation_) {
        return size;
    }
    try {
        if (callbacks_.data) {
            callbacks_.data(ByteView(reinterpret_cast<const std::uint8_t*>(data), size));
        }
    } catch (...) {
        return 0;
    }
    return size;
}

std::optional<HttpRequest> CurlTransfer::redirectRequest() const {
    auto url = parsedUrl(request_.url);
    if (!url || !redirectLocation_ ||
        curl().url_set(url.get(), CURLUPART_URL, redirectLocation_->c_str(),
                       CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
        return std::nullopt;
    }
    auto target = urlPart(url.get(), CURLUPART_URL);
    if (!target) {
        return std::nullopt;
    }
    auto next = request_;
    next.url = *target;
    bool becomesGet = statusCode_ == 303 ||
                      ((statusCode_ == 301 || statusCode_ == 302) && request_.method == "POST");
    if (becomesGet && request_.method != "HEAD") {
        next.method = "GET";
        next.body.clear();
        std::erase_if(next.headers, [](const auto& header) {
            std::string name = header.first;
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            return name == "content-type" || name == "content-length";
        });
    }
    return next;
}

CurlTransfer::Outcome CurlTransfer::finish(CURLcode result) {
    if (result == CURLE_OK) {
        if (redirectLocation_) {
            if (auto next = redirectRequest()) {
                return Redirect{std::move(*next)};
            }
            return UrlError{UrlErrorCode::badServerResponse,
                            "unreadable redirect location " + *redirectLocation_};
        }
        if (!responseDelivered_) {
            return UrlError{UrlErrorCode::badServerResponse, "no response"};
        }
        return std::monostate{};
    }
    if (challengeCancelled_) {
        return UrlError{UrlErrorCode::cancelled, "the server's certificate was refused"};
    }
    std::string description = errorBuffer_[0] != '\0' ? errorBuffer_ : curl().easy_strerror(result);
    if (trustRefused_) {
        return UrlError{UrlErrorCode::serverCertificateUntrusted, description};
    }
    return UrlError{errorCode(result), description};
}

} // namespace tarvello::platform
