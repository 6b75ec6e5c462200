#pragma once

#include <QObject>
#include <QTimer>

#include <atomic>
#include <memory>

namespace tarvello::platform {

class RealScheduler;

// Runs the main queue inside Qt's event loop: new main-queue work posts a pump to the GUI
// thread, and a single-shot timer wakes it for the next deadline.
class MainQueueBridge final : public QObject {
    Q_OBJECT

public:
    explicit MainQueueBridge(std::shared_ptr<RealScheduler> scheduler, QObject* parent = nullptr);
    ~MainQueueBridge() override;

private:
    void requestPump();
    void pump();

    std::shared_ptr<RealScheduler> scheduler_;
    QTimer timer_;
    std::atomic<bool> pumpRequested_{false};
};

} // namespace tarvello::platform
