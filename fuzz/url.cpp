// URL text as stored paths and links arrive from settings, archives and scenario files.

#include "platform/fs/URL.h"
#include "FuzzSupport.h"

using namespace tarvello::platform;
using tarvello::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto url = URL::parse(tarvello::fuzz::textOf(data, size));
    if (!url) {
        return 0;
    }
    require(URL::parse(url->absoluteString()) == url, "a URL reparses as itself");
    url->scheme();
    url->host();
    auto path = url->path();
    url->hasDirectoryPath();
    auto standardized = url->standardized();
    require(standardized.standardized() == standardized, "standardizing is idempotent");
    if (url->isFileURL() && !path.empty() && path.front() == '/' &&
        path.find('\0') == std::string::npos) {
        auto rebuilt = URL::fileURL(path, url->hasDirectoryPath());
        require(rebuilt.path() == path, "a file URL of the path has that path");
    }
    return 0;
}
