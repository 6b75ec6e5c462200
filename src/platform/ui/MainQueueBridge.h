#pragma once

#include <QObject>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

namespace tarvello::platform {

class RealScheduler;

// Runs the main queue inside Qt's event loop: new main-queue work posts a pump to the GUI
// thread, and a single-shot timer wakes it for the next deadline.
class MainQueueBridge final : public QObject {
    Q_OBJECT

public:
    explicit MainQueueBridge(std::shared_ptr<RealScheduler> scheduler, QObject* parent = nullptr);
    ~MainQueueBridge() override;

    // The wait the wake-up timer is armed for, if any.
    std::optional<std::chrono::milliseconds> armedWait() const;

private:
    void requestPump();
    void pump();

    std::shared_ptr<RealScheduler> scheduler_;
    QTimer timer_;
    std::atomic<bool> pumpRequested_{false};
};

} // namespace tarvello::platform
