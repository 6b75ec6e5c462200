#include "platform/dbus/DBusBusProbe.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

namespace tarvello::platform {

DBusWaitCancel::DBusWaitCancel() : descriptor_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

DBusWaitCancel::~DBusWaitCancel() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

void DBusWaitCancel::cancel() {
    std::uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(descriptor_, &one, sizeof one);
}

namespace {

// A Unix socket address: the path, with a leading zero byte for an abstract name.
struct SocketPlace {
    std::string path;
};

std::optional<std::string> unescaped(std::string_view value) {
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '%') {
            text += value[i];
            continue;
        }
        if (i + 2 >= value.size()) {
            return std::nullopt;
        }
        auto hex = std::string(value.substr(i + 1, 2));
        char* end = nullptr;
        auto byte = std::strtol(hex.c_str(), &end, 16);
        if (end != hex.c_str() + 2) {
            return std::nullopt;
        }
        text += static_cast<char>(byte);
        i += 2;
    }
    return text;
}

// None for an entry that is not a Unix socket one could connect to by name.
std::optional<SocketPlace> socketPlaceOf(std::string_view entry) {
    constexpr std::string_view unix = "unix:";
    if (entry.substr(0, unix.size()) != unix) {
        return std::nullopt;
    }
    entry.remove_prefix(unix.size());
    while (!entry.empty()) {
        auto comma = entry.find(',');
        auto pair = entry.substr(0, comma);
        entry = comma == std::string_view::npos ? std::string_view() : entry.substr(comma + 1);
        auto equals = pair.find('=');
        if (equals == std::string_view::npos) {
            continue;
        }
        auto key = pair.substr(0, equals);
        auto value = unescaped(pair.substr(equals + 1));
        if (!value || value->empty()) {
            return std::nullopt;
        }
        if (key == "path") {
            return SocketPlace{*value};
        }
        if (key == "abstract") {
            return SocketPlace{std::string(1, '\0') + *value};
        }
    }
    return std::nullopt;
}

class Socket final {
public:
    Socket() : descriptor_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) {}
    ~Socket() {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int descriptor() const { return descriptor_; }

private:
    int descriptor_;
};

using Deadline = std::chrono::steady_clock::time_point;

constexpr auto backlogPause = std::chrono::milliseconds(50);

bool cancelled(const DBusWaitCancel& cancel) {
    pollfd watched{cancel.descriptor(), POLLIN, 0};
    return cancel.descriptor() >= 0 && ::poll(&watched, 1, 0) > 0;
}

// Waits until `events` happen on the socket; false at the deadline or when cancelled.
bool await(int socket, short events, Deadline deadline, const DBusWaitCancel& cancel) {
    while (true) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd watched[2] = {{socket, events, 0}, {cancel.descriptor(), POLLIN, 0}};
        int ready = ::poll(watched, cancel.descriptor() >= 0 ? 2 : 1,
                           static_cast<int>(std::min<long long>(left.count(), 60'000)));
        if (ready < 0 && errno != EINTR) {
            return false;
        }
        if (ready > 0) {
            return watched[1].revents == 0;
        }
    }
}

DBusBusAnswer probe(const SocketPlace& place, Deadline deadline, const DBusWaitCancel& cancel) {
    Socket socket;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socket.descriptor() < 0 || place.path.size() >= sizeof address.sun_path) {
        return DBusBusAnswer::unreachable;
    }
    std::memcpy(address.sun_path, place.path.data(), place.path.size());
    auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + place.path.size() +
                                         (place.path.front() == '\0' ? 0 : 1));
    while (::connect(socket.descriptor(), reinterpret_cast<sockaddr*>(&address), length) != 0) {
        // A full backlog: the daemon is not taking connections now; ask again shortly.
        if (errno != EAGAIN) {
            return DBusBusAnswer::unreachable;
        }
        await(-1, 0, std::min(deadline, std::chrono::steady_clock::now() + backlogPause), cancel);
        if (cancelled(cancel) || std::chrono::steady_clock::now() >= deadline) {
            return DBusBusAnswer::silent;
        }
    }
    // The credentials byte, then the authentication every client starts with.
    std::string hexUser;
    for (char digit : std::to_string(::getuid())) {
        constexpr const char* hex = "0123456789abcdef";
        hexUser += hex[(digit >> 4) & 0xf];
        hexUser += hex[digit & 0xf];
    }
    auto request = std::string(1, '\0') + "AUTH EXTERNAL " + hexUser + "\r\n";
    if (::send(socket.descriptor(), request.data(), request.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(request.size())) {
        return DBusBusAnswer::unreachable;
    }
    if (!await(socket.descriptor(), POLLIN, deadline, cancel)) {
        return DBusBusAnswer::silent;
    }
    char answer[64];
    return ::recv(socket.descriptor(), answer, sizeof answer, 0) > 0 ? DBusBusAnswer::answers
                                                                     : DBusBusAnswer::unreachable;
}

} // namespace

DBusBusAnswer probeBus(const std::string& address, double seconds, const DBusWaitCancel& cancel) {
    auto deadline = std::chrono::steady_clock::now() +
                    std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
    std::string_view entries = address;
    bool sawSocket = false;
    while (!entries.empty()) {
        auto semicolon = entries.find(';');
        auto entry = entries.substr(0, semicolon);
        entries = semicolon == std::string_view::npos ? std::string_view()
                                                      : entries.substr(semicolon + 1);
        auto place = socketPlaceOf(entry);
        if (!place) {
            // The library tries the entries in order: one this probe cannot reach comes first.
            if (!entry.empty()) {
                return DBusBusAnswer::unknown;
            }
            continue;
        }
        sawSocket = true;
        if (auto answer = probe(*place, deadline, cancel); answer != DBusBusAnswer::unreachable) {
            return answer;
        }
    }
    return sawSocket ? DBusBusAnswer::unreachable : DBusBusAnswer::unknown;
}

} // namespace tarvello::platform
