#include "platform/x11/X11DesktopEntryIndex.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

namespace tarvello::platform {

namespace {

// A lookup that found nothing reads the entries again only after this long.
constexpr std::chrono::seconds rereadInterval{10};

std::string lowercased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char character) { return std::tolower(character); });
    return text;
}

std::string withoutSuffix(const std::string& identifier) {
    constexpr std::string_view suffix = ".desktop";
    return identifier.ends_with(suffix) ? identifier.substr(0, identifier.size() - suffix.size())
                                        : identifier;
}

// The program an entry starts, as a full path with links resolved; none when not found.
std::optional<std::string> resolvedProgram(const std::string& executable) {
    if (executable.empty()) {
        return std::nullopt;
    }
    std::error_code error;
    if (executable.front() == '/') {
        auto resolved = std::filesystem::canonical(executable, error);
        return error ? std::nullopt : std::optional(resolved.string());
    }
    const char* path = std::getenv("PATH");
    std::string_view folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (!folders.empty()) {
        auto end = folders.find(':');
        auto folder = std::string(folders.substr(0, end));
        folders = end == std::string_view::npos ? std::string_view() : folders.substr(end + 1);
        if (folder.empty()) {
            continue;
        }
        auto resolved = std::filesystem::canonical(folder + "/" + executable, error);
        if (!error) {
            return resolved.string();
        }
    }
    return std::nullopt;
}

} // namespace

X11DesktopEntryIndex::X11DesktopEntryIndex(Source source) : source_(std::move(source)) {}

std::optional<DesktopEntry>
X11DesktopEntryIndex::matchIn(const std::vector<DesktopEntry>& entries,
                              const std::string& className, const std::string& instanceName,
                              const std::optional<std::string>& executable) {
    auto findBy = [&](auto&& matches) -> std::optional<DesktopEntry> {
        auto found = std::find_if(entries.begin(), entries.end(), matches);
        return found == entries.end() ? std::nullopt : std::optional(*found);
    };
    std::string names[] = {className, instanceName};
    for (const auto& name : names) {
        if (name.empty()) {
            continue;
        }
        if (auto entry = findBy([&](const DesktopEntry& e) { return e.startupWMClass == name; })) {
            return entry;
        }
    }
    for (const auto& name : names) {
        if (name.empty()) {
            continue;
        }
        auto wanted = lowercased(name);
        if (auto entry = findBy([&](const DesktopEntry& e) {
                return (e.startupWMClass && lowercased(*e.startupWMClass) == wanted) ||
                       lowercased(withoutSuffix(e.identifier)) == wanted;
            })) {
            return entry;
        }
    }
    if (!executable) {
        return std::nullopt;
    }
    return findBy(
        [&](const DesktopEntry& e) { return resolvedProgram(e.executable) == *executable; });
}

std::optional<DesktopEntry>
X11DesktopEntryIndex::match(const std::string& className, const std::string& instanceName,
                            const std::optional<std::string>& executable) {
    std::lock_guard lock(mutex_);
    auto now = std::chrono::steady_clock::now();
    if (!readAt_) {
        entries_ = source_();
        readAt_ = now;
    }
    if (auto entry = matchIn(entries_, className, instanceName, executable)) {
        return entry;
    }
    if (now - *readAt_ < rereadInterval) {
        return std::nullopt;
    }
    entries_ = source_();
    readAt_ = now;
    return matchIn(entries_, className, instanceName, executable);
}

} // namespace tarvello::platform
