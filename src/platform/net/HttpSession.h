#pragma once

#include "platform/net/DataTask.h"
#include "platform/net/HttpSessionDelegate.h"
#include "platform/net/SessionConfiguration.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace tarvello::platform {

// An HTTPS client session: tasks run on one thread of the session's own (its delegate's serial
// queue), which lives while the session has work. Only https is ever loaded, each request on a
// fresh connection, redirects followed hop by hop with every hop's server challenged again.
class HttpSession final : public std::enable_shared_from_this<HttpSession> {
    struct Passkey {};

public:
    static constexpr int maximumRedirects = 16;

    static std::shared_ptr<HttpSession> make(SessionConfiguration configuration,
                                             std::shared_ptr<HttpSessionDelegate> delegate = {});

    HttpSession(Passkey, SessionConfiguration configuration,
                std::shared_ptr<HttpSessionDelegate> delegate);
    ~HttpSession();
    HttpSession(const HttpSession&) = delete;
    HttpSession& operator=(const HttpSession&) = delete;

    const SessionConfiguration& configuration() const { return configuration_; }

    // A suspended task; with a completion the delegate hears only its challenges.
    std::shared_ptr<DataTask> dataTask(HttpRequest request, DataTask::Completion completion = {});

    // Refuses new tasks, lets the running ones end, then lets go of the delegate.
    void finishTasksAndInvalidate();
    // The same, but the running tasks end at once with `cancelled`.
    void invalidateAndCancel();
    bool isInvalidated() const;

private:
    friend class DataTask;
    struct Running;
    class ProtocolClient;

    void resume(const std::shared_ptr<DataTask>& task);
    void cancel(const std::shared_ptr<DataTask>& task);
    void invalidate(bool cancelTasks);
    // Runs on the session's thread, starting it when needed.
    void post(std::function<void()> event);
    void runWorker();

    // The session's thread only.
    void startTask(const std::shared_ptr<DataTask>& task);
    void startTransfer(std::uint64_t identifier, HttpRequest request);
    void collectFinishedTransfers();
    void deliverResponse(std::uint64_t identifier, const HttpResponse& response);
    void deliverData(std::uint64_t identifier, ByteView data);
    void complete(std::uint64_t identifier, const std::optional<UrlError>& error);
    void cancelRunning(std::uint64_t identifier);
    std::shared_ptr<HttpSessionDelegate> currentDelegate() const;

    const SessionConfiguration configuration_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> events_;
    std::shared_ptr<HttpSessionDelegate> delegate_;
    std::uint64_t nextTaskIdentifier_ = 1;
    bool workerRunning_ = false;
    bool invalidated_ = false;
    void* multi_ = nullptr; // while the thread runs; guarded for wake-ups

    std::map<std::uint64_t, std::unique_ptr<Running>> running_; // the session's thread only
};

} // namespace tarvello::platform
