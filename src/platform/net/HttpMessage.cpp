#include "platform/net/HttpMessage.h"

#include <algorithm>
#include <cctype>

namespace tarvello::platform {

namespace {

bool equalIgnoringCase(std::string_view left, std::string_view right) {
    return std::equal(left.begin(), left.end(), right.begin(), right.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    });
}

} // namespace

std::optional<std::string> headerValue(const HttpHeaders& headers, std::string_view name) {
    for (const auto& [key, value] : headers) {
        if (equalIgnoringCase(key, name)) {
            return value;
        }
    }
    return std::nullopt;
}

void HttpRequest::setValue(std::string_view name, std::string value) {
    std::erase_if(headers,
                  [&](const auto& header) { return equalIgnoringCase(header.first, name); });
    headers.emplace_back(std::string(name), std::move(value));
}

} // namespace tarvello::platform
