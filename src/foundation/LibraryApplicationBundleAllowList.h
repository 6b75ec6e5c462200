#pragma once

#include <set>
#include <string>

namespace tarvello {

// Applications whose bundle lies in a Library folder and that the application list keeps all
// the same (the filter's further checks still apply).
inline const std::set<std::string>& libraryApplicationBundleAllowList() {
    static const std::set<std::string> list{"com.valvesoftware.steam.helper"};
    return list;
}

} // namespace tarvello
