#include "platform/net/DataTask.h"

#include "platform/net/HttpSession.h"

namespace tarvello::platform {

DataTask::DataTask(std::uint64_t identifier, HttpRequest request, Completion completion,
                   std::weak_ptr<HttpSession> session, bool refused)
    : identifier_(identifier), request_(std::move(request)), completion_(std::move(completion)),
      session_(std::move(session)), refused_(refused) {}

void DataTask::resume() {
    if (resumed_.exchange(true)) {
        return;
    }
    if (auto session = session_.lock()) {
        session->resume(shared_from_this());
    }
}

void DataTask::cancel() {
    if (cancelled_.exchange(true)) {
        return;
    }
    if (auto session = session_.lock()) {
        session->cancel(shared_from_this());
    }
}

} // namespace tarvello::platform
