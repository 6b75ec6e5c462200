#pragma once

#include <QBasicTimer>
#include <QObject>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

namespace tarvello::platform {

class RealScheduler;

// Runs the main queue inside Qt's event loop: new main-queue work posts a pump to the GUI
// thread, and a timer of the bridge's own wakes it for the next deadline, so that a stall in
// main-queue work is said as the bridge's and not as some timer's.
class MainQueueBridge final : public QObject {
    Q_OBJECT

public:
    explicit MainQueueBridge(std::shared_ptr<RealScheduler> scheduler, QObject* parent = nullptr);
    ~MainQueueBridge() override;

    // The wait the wake-up timer is armed for, if any.
    std::optional<std::chrono::milliseconds> armedWait() const;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void requestPump();
    void postPump();
    void pump();

    std::shared_ptr<RealScheduler> scheduler_;
    QBasicTimer timer_;
    std::chrono::milliseconds armedWait_{0};
    std::atomic<bool> pumpRequested_{false};
    // Main thread: a pump runs. Work it adds is seen when it re-arms the timer, so it needs no
    // event of its own unless an event loop inside the pump is about to wait.
    bool pumping_ = false;
    bool pumpDeferred_ = false;
};

} // namespace tarvello::platform
