#pragma once

#include "platform/fs/URL.h"

#include <set>
#include <string>
#include <vector>

namespace tarvello {

// "http" and "https".
const std::set<std::string>& webLinkSchemes();

// An http or https link (scheme in any case) with a host, at most 4096 bytes long.
bool isWebLinkURL(const platform::URL& url);

// The file URLs in order, at most 24; the others are dropped.
std::vector<platform::URL> limitedFileURLs(const std::vector<platform::URL>& urls);

} // namespace tarvello
