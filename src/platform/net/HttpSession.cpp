#include "platform/net/HttpSession.h"

#include "platform/net/CurlLibrary.h"
#include "platform/net/CurlTransfer.h"
#include "platform/net/SessionThreads.h"
#include "platform/net/UrlProtocol.h"

#include <curl/curl.h>

#include <chrono>
#include <csignal>

namespace tarvello::platform {

namespace {

// Called only where a transfer exists, so the library is loaded.
const CurlLibrary& curl() {
    return *CurlLibrary::loaded();
}

} // namespace

struct HttpSession::Running {
    std::shared_ptr<DataTask> task;
    std::chrono::steady_clock::time_point deadline;
    std::unique_ptr<CurlTransfer> transfer;
    std::shared_ptr<UrlProtocol> protocol;
    int redirects = 0;
    std::optional<HttpResponse> response;
    Bytes body;
};

// Hands what a protocol handler loads back to the task it claimed, on the session's thread.
class HttpSession::ProtocolClient final : public UrlProtocolClient {
public:
    ProtocolClient(std::weak_ptr<HttpSession> session, std::uint64_t identifier)
        : session_(std::move(session)), identifier_(identifier) {}

    void didReceiveResponse(const HttpResponse& response) override {
        send([response](HttpSession& session, std::uint64_t identifier) {
            session.deliverResponse(identifier, response);
        });
    }
    void didLoadData(ByteView data) override {
        send([bytes = Bytes(data.begin(), data.end())](HttpSession& session,
                                                       std::uint64_t identifier) {
            session.deliverData(identifier, bytes);
        });
    }
    void didFinishLoading() override {
        send([](HttpSession& session, std::uint64_t identifier) {
            session.complete(identifier, std::nullopt);
        });
    }
    void didFailWithError(const UrlError& error) override {
        send([error](HttpSession& session, std::uint64_t identifier) {
            session.complete(identifier, error);
        });
    }

private:
    void send(std::function<void(HttpSession&, std::uint64_t)> event) {
        if (auto session = session_.lock()) {
            session->post([session = session.get(), identifier = identifier_,
                           event = std::move(event)] { event(*session, identifier); });
        }
    }

    std::weak_ptr<HttpSession> session_;
    std::uint64_t identifier_;
};

std::shared_ptr<HttpSession> HttpSession::make(SessionConfiguration configuration,
                                               std::shared_ptr<HttpSessionDelegate> delegate) {
    return std::make_shared<HttpSession>(Passkey{}, std::move(configuration), std::move(delegate));
}

HttpSession::HttpSession(Passkey, SessionConfiguration configuration,
                         std::shared_ptr<HttpSessionDelegate> delegate)
    : configuration_(std::move(configuration)), delegate_(std::move(delegate)) {}

// The thread holds the session while it runs, so nothing runs by the time this is reached.
HttpSession::~HttpSession() = default;

std::shared_ptr<DataTask> HttpSession::dataTask(HttpRequest request,
                                                DataTask::Completion completion) {
    std::lock_guard lock(mutex_);
    return std::shared_ptr<DataTask>(new DataTask(nextTaskIdentifier_++, std::move(request),
                                                  std::move(completion), weak_from_this(),
                                                  invalidated_));
}

void HttpSession::finishTasksAndInvalidate() {
    invalidate(false);
}

void HttpSession::invalidateAndCancel() {
    invalidate(true);
}

bool HttpSession::isInvalidated() const {
    std::lock_guard lock(mutex_);
    return invalidated_;
}

void HttpSession::invalidate(bool cancelTasks) {
    std::shared_ptr<HttpSessionDelegate> released;
    {
        std::lock_guard lock(mutex_);
        invalidated_ = true;
        if (!workerRunning_) {
            released = std::move(delegate_);
            return;
        }
    }
    if (cancelTasks) {
        post([this] {
            std::vector<std::uint64_t> identifiers;
            for (const auto& [identifier, running] : running_) {
                identifiers.push_back(identifier);
            }
            for (auto identifier : identifiers) {
                cancelRunning(identifier);
            }
        });
    }
}

void HttpSession::resume(const std::shared_ptr<DataTask>& task) {
    post([this, task] { startTask(task); });
}

void HttpSession::cancel(const std::shared_ptr<DataTask>& task) {
    // A task not started yet fails as soon as it is resumed.
    if (task->resumed_) {
        post([this, identifier = task->identifier_] { cancelRunning(identifier); });
    }
}

void HttpSession::post(std::function<void()> event) {
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
    if (!workerRunning_) {
        workerRunning_ = true;
        SessionThreads::start([self = shared_from_this()] { self->runWorker(); });
        return;
    }
    wake_.notify_one();
    if (multi_ != nullptr) {
        curl().multi_wakeup(static_cast<CURLM*>(multi_));
    }
}

std::shared_ptr<HttpSessionDelegate> HttpSession::currentDelegate() const {
    std::lock_guard lock(mutex_);
    return delegate_;
}

void HttpSession::runWorker() {
    // A peer that hangs up must fail the write, not end the process.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);

    // Without libcurl, transfers fail as they are made and protocol handlers still answer.
    const CurlLibrary* library = CurlLibrary::loaded();
    CURLM* multi = library != nullptr ? library->multi_init() : nullptr;
    if (multi != nullptr) {
        library->multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS,
                              std::max(1L, configuration_.httpMaximumConnectionsPerHost));
    }
    std::shared_ptr<HttpSessionDelegate> released;
    {
        std::lock_guard lock(mutex_);
        multi_ = multi;
    }
    while (true) {
        std::deque<std::function<void()>> events;
        {
            std::unique_lock lock(mutex_);
            if (events_.empty() && running_.empty()) {
                workerRunning_ = false;
                multi_ = nullptr;
                if (invalidated_) {
                    released = std::move(delegate_);
                }
                break;
            }
            bool transferring = false;
            for (const auto& [identifier, running] : running_) {
                transferring = transferring || running->transfer != nullptr;
            }
            if (!transferring) {
                wake_.wait(lock, [this] { return !events_.empty(); });
            }
            events.swap(events_);
        }
        for (auto& event : events) {
            event();
        }
        if (multi == nullptr) {
            continue;
        }
        int active = 0;
        library->multi_perform(multi, &active);
        collectFinishedTransfers();
        if (active > 0) {
            library->multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
    }
    if (multi != nullptr) {
        library->multi_cleanup(multi);
    }
}

void HttpSession::startTask(const std::shared_ptr<DataTask>& task) {
    auto identifier = task->identifier_;
    auto running = std::make_unique<Running>();
    running->task = task;
    running->deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<long long>(
                                               configuration_.timeoutIntervalForResource * 1000));
    running_[identifier] = std::move(running);
    if (task->cancelled_ || task->refused_) {
        complete(identifier, UrlError{UrlErrorCode::cancelled, "cancelled"});
        return;
    }
    const auto& request = task->request_;
    for (const auto& protocolClass : configuration_.protocolClasses) {
        if (protocolClass && protocolClass->canInit(request)) {
            auto client = std::make_shared<ProtocolClient>(weak_from_this(), identifier);
            auto protocol = protocolClass->make(protocolClass->canonicalRequest(request), client);
            if (!protocol) {
                complete(identifier, UrlError{UrlErrorCode::unknown, "no protocol handler"});
                return;
            }
            running_[identifier]->protocol = protocol;
            protocol->startLoading();
            return;
        }
    }
    startTransfer(identifier, request);
}

void HttpSession::startTransfer(std::uint64_t identifier, HttpRequest request) {
    if (multi_ == nullptr) {
        complete(identifier, UrlError{UrlErrorCode::unknown, "HTTPS is unavailable"});
        return;
    }
    auto& running = *running_.at(identifier);
    CurlTransfer::Callbacks callbacks;
    callbacks.challenge = [this, task = running.task](const ServerTrustChallenge& challenge) {
        auto delegate = currentDelegate();
        return delegate ? delegate->didReceiveChallenge(*this, *task, challenge)
                        : ChallengeDisposition::performDefaultHandling;
    };
    callbacks.response = [this, identifier](const HttpResponse& response) {
        deliverResponse(identifier, response);
    };
    callbacks.data = [this, identifier](ByteView data) { deliverData(identifier, data); };
    auto made = CurlTransfer::make(std::move(request), configuration_, running.deadline,
                                   std::move(callbacks));
    if (auto* error = std::get_if<UrlError>(&made)) {
        complete(identifier, *error);
        return;
    }
    running.transfer = std::move(std::get<std::unique_ptr<CurlTransfer>>(made));
    auto* easy = running.transfer->handle();
    curl().easy_setopt(easy, CURLOPT_PRIVATE, reinterpret_cast<void*>(identifier));
    curl().multi_add_handle(static_cast<CURLM*>(multi_), easy);
}

void HttpSession::collectFinishedTransfers() {
    auto* multi = static_cast<CURLM*>(multi_);
    int left = 0;
    while (auto* message = curl().multi_info_read(multi, &left)) {
        if (message->msg != CURLMSG_DONE) {
            continue;
        }
        CURL* easy = message->easy_handle;
        CURLcode result = message->data.result;
        void* privateData = nullptr;
        curl().easy_getinfo(easy, CURLINFO_PRIVATE, &privateData);
        auto identifier = reinterpret_cast<std::uintptr_t>(privateData);
        curl().multi_remove_handle(multi, easy);
        auto found = running_.find(identifier);
        if (found == running_.end() || !found->second->transfer) {
            continue;
        }
        auto& running = *found->second;
        auto outcome = running.transfer->finish(result);
        running.transfer.reset();
        if (auto* redirect = std::get_if<CurlTransfer::Redirect>(&outcome)) {
            if (++running.redirects > maximumRedirects) {
                complete(identifier,
                         UrlError{UrlErrorCode::httpTooManyRedirects, "too many redirects"});
            } else {
                startTransfer(identifier, std::move(redirect->request));
            }
        } else if (auto* error = std::get_if<UrlError>(&outcome)) {
            complete(identifier, *error);
        } else {
            complete(identifier, std::nullopt);
        }
    }
}

void HttpSession::deliverResponse(std::uint64_t identifier, const HttpResponse& response) {
    auto found = running_.find(identifier);
    if (found == running_.end()) {
        return;
    }
    auto& running = *found->second;
    running.response = response;
    if (!running.task->completion_) {
        if (auto delegate = currentDelegate()) {
            delegate->didReceiveResponse(*this, *running.task, response);
        }
    }
}

void HttpSession::deliverData(std::uint64_t identifier, ByteView data) {
    auto found = running_.find(identifier);
    if (found == running_.end()) {
        return;
    }
    auto& running = *found->second;
    if (running.task->completion_) {
        running.body.insert(running.body.end(), data.begin(), data.end());
    } else if (auto delegate = currentDelegate()) {
        delegate->didReceiveData(*this, *running.task, data);
    }
}

void HttpSession::cancelRunning(std::uint64_t identifier) {
    auto found = running_.find(identifier);
    if (found == running_.end()) {
        return;
    }
    auto& running = *found->second;
    if (running.transfer) {
        curl().multi_remove_handle(static_cast<CURLM*>(multi_), running.transfer->handle());
        running.transfer.reset();
    }
    if (auto protocol = std::exchange(running.protocol, nullptr)) {
        protocol->stopLoading();
    }
    complete(identifier, UrlError{UrlErrorCode::cancelled, "cancelled"});
}

void HttpSession::complete(std::uint64_t identifier, const std::optional<UrlError>& error) {
    auto found = running_.find(identifier);
    if (found == running_.end()) {
        return;
    }
    auto running = std::move(found->second);
    running_.erase(found);
    if (running->transfer) {
        curl().multi_remove_handle(static_cast<CURLM*>(multi_), running->transfer->handle());
        running->transfer.reset();
    }
    auto& task = *running->task;
    if (task.completion_) {
        task.completion_(running->response, running->body, error);
    } else if (auto delegate = currentDelegate()) {
        delegate->didComplete(*this, task, error);
    }
}

} // namespace tarvello::platform
