#pragma once

#include "platform/core/PropertyValue.h"
#include "platform/security/Bytes.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarvello::platform {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// The value of the first header of that name, compared without regard to case.
std::optional<std::string> headerValue(const HttpHeaders& headers, std::string_view name);

struct HttpRequest {
    std::string url;
    std::string method = "GET";
    HttpHeaders headers;
    Bytes body;
    // Replaces the session's request time-out when set.
    std::optional<double> timeoutInterval;
    // Marks a request carries through the loading system (a protocol handler's own flags).
    std::map<std::string, PropertyValue> properties;

    // Replaces every header of that name.
    void setValue(std::string_view name, std::string value);
};

struct HttpResponse {
    // The URL that answered, after redirects.
    std::string url;
    int statusCode = 0;
    HttpHeaders headers;
};

} // namespace tarvello::platform
