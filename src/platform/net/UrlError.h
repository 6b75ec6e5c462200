#pragma once

#include <string>

namespace tarvello::platform {

// Why a request failed, with the URL-loading error codes callers and logs expect.
enum class UrlErrorCode : int {
    unknown = -1,
    cancelled = -999,
    badURL = -1000,
    timedOut = -1001,
    unsupportedURL = -1002,
    cannotFindHost = -1003,
    cannotConnectToHost = -1004,
    networkConnectionLost = -1005,
    httpTooManyRedirects = -1007,
    badServerResponse = -1011,
    appTransportSecurityRequiresSecureConnection = -1022,
    secureConnectionFailed = -1200,
    serverCertificateUntrusted = -1202,
};

struct UrlError {
    UrlErrorCode code = UrlErrorCode::unknown;
    std::string description;

    bool operator==(const UrlError&) const = default;
};

} // namespace tarvello::platform
