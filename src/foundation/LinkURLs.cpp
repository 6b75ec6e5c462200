#include "foundation/LinkURLs.h"

#include <algorithm>

namespace tarvello {

namespace {
constexpr std::size_t maximumLinkLength = 4096;
constexpr std::size_t maximumFileURLCount = 24;
} // namespace

const std::set<std::string>& webLinkSchemes() {
    static const std::set<std::string> schemes{"http", "https"};
    return schemes;
}

bool isWebLinkURL(const platform::URL& url) {
    if (url.isFileURL()) {
        return false;
    }
    auto scheme = url.scheme();
    if (!scheme) {
        return false;
    }
    std::transform(scheme->begin(), scheme->end(), scheme->begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    if (!webLinkSchemes().contains(*scheme) || url.absoluteString().size() > maximumLinkLength) {
        return false;
    }
    auto host = url.host();
    return host && !host->empty();
}

std::vector<platform::URL> limitedFileURLs(const std::vector<platform::URL>& urls) {
    std::vector<platform::URL> files;
    for (const auto& url : urls) {
        if (url.isFileURL()) {
            files.push_back(url);
        }
    }
    if (files.size() > maximumFileURLCount) {
        files.erase(files.begin() + maximumFileURLCount, files.end());
    }
    return files;
}

} // namespace tarvello
