#pragma once

#include "platform/net/HttpMessage.h"
#include "platform/net/UrlError.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace tarvello::platform {

class HttpSession;

// One request of a session. Made suspended; `resume` starts it. Its completion (or, without
// one, the session delegate) hears the outcome exactly once, on the session's thread.
class DataTask final : public std::enable_shared_from_this<DataTask> {
public:
    using Completion = std::function<void(const std::optional<HttpResponse>& response,
                                          const Bytes& body, const std::optional<UrlError>& error)>;

    std::uint64_t taskIdentifier() const { return identifier_; }
    const HttpRequest& originalRequest() const { return request_; }

    // Later calls do nothing.
    void resume();
    // Ends the task with `cancelled` unless it has ended already.
    void cancel();

private:
    friend class HttpSession;
    DataTask(std::uint64_t identifier, HttpRequest request, Completion completion,
             std::weak_ptr<HttpSession> session, bool refused);

    std::uint64_t identifier_;
    HttpRequest request_;
    Completion completion_;
    std::weak_ptr<HttpSession> session_;
    // Made by a session that was invalidated already: it can only fail.
    bool refused_;
    std::atomic<bool> resumed_{false};
    std::atomic<bool> cancelled_{false};
};

} // namespace tarvello::platform
