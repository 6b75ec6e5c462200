#include "platform/fs/StandardFolders.h"

#include "platform/core/ProcessInfo.h"
#include "platform/fs/AtomicFile.h"

#include <pwd.h>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace tarvello::platform {

namespace {

std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

// An XDG base variable counts only when it holds an absolute path.
std::optional<std::string> absoluteVariable(const char* name) {
    auto value = ProcessInfo::current().environmentValue(name);
    if (!value || value->empty() || value->front() != '/') {
        return std::nullopt;
    }
    return withoutTrailingSlash(*value);
}

std::string baseFolder(const char* variable, const char* fallbackBelowHome) {
    if (auto value = absoluteVariable(variable)) {
        return *value;
    }
    return StandardFolders::home() + "/" + fallbackBelowHome;
}

// Reads one entry of user-dirs.dirs: XDG_DESKTOP_DIR="$HOME/Desktop".
std::optional<std::string> userDirectory(const std::string& key) {
    auto contents = readFile(StandardFolders::configuration() + "/user-dirs.dirs");
    if (!contents) {
        return std::nullopt;
    }
    std::istringstream lines(*contents);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.starts_with(key + "=")) {
            continue;
        }
        std::string value = line.substr(key.size() + 1);
        if (value.size() < 2 || value.front() != '"' || value.back() != '"') {
            return std::nullopt;
        }
        value = value.substr(1, value.size() - 2);
        if (value.starts_with("$HOME")) {
            value = StandardFolders::home() + value.substr(5);
        }
        if (value.empty() || value.front() != '/') {
            return std::nullopt;
        }
        auto folder = withoutTrailingSlash(value);
        // An entry equal to the home folder means "not set".
        return folder == StandardFolders::home() ? std::nullopt : std::optional(folder);
    }
    return std::nullopt;
}

std::string userFolder(const char* key, const char* fallbackBelowHome) {
    if (auto folder = userDirectory(key)) {
        return *folder;
    }
    return StandardFolders::home() + "/" + fallbackBelowHome;
}

} // namespace

std::optional<std::string> StandardFolders::passwordDatabaseHome() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* result = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) != 0 || !result ||
        !result->pw_dir || result->pw_dir[0] != '/') {
        return std::nullopt;
    }
    return withoutTrailingSlash(result->pw_dir);
}

std::string StandardFolders::home() {
    if (auto value = absoluteVariable("HOME")) {
        return *value;
    }
    return passwordDatabaseHome().value_or("/");
}

std::string StandardFolders::applicationSupport() {
    return baseFolder("XDG_DATA_HOME", ".local/share");
}

std::string StandardFolders::caches() {
    return baseFolder("XDG_CACHE_HOME", ".cache");
}

std::string StandardFolders::configuration() {
    return baseFolder("XDG_CONFIG_HOME", ".config");
}

std::string StandardFolders::temporary() {
    if (auto value = absoluteVariable("TMPDIR")) {
        return *value;
    }
    return "/tmp";
}

std::string StandardFolders::desktop() {
    return userFolder("XDG_DESKTOP_DIR", "Desktop");
}

std::string StandardFolders::pictures() {
    return userFolder("XDG_PICTURES_DIR", "Pictures");
}

std::string StandardFolders::documents() {
    return userFolder("XDG_DOCUMENTS_DIR", "Documents");
}

std::string StandardFolders::downloads() {
    return userFolder("XDG_DOWNLOAD_DIR", "Downloads");
}

} // namespace tarvello::platform
