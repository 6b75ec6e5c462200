#pragma once

#include "platform/desktop/FileIcons.h"

#include <condition_variable>
#include <mutex>
#include <set>
#include <string>

namespace tarvello::platform {

// What the simulated source hands out: which path it shows and how it was made.
struct SimulatedIconImage final : IconImage {
    enum class Kind { icon, thumbnail };

    SimulatedIconImage(Kind kind, std::string path, double side, double scale = 1)
        : kind(kind), path(std::move(path)), pointSide(side), scale(scale) {}
    double side() const override { return pointSide; }

    Kind kind;
    std::string path;
    double pointSide;
    double scale;
};

// Icons and thumbnails made in the process. Every file gets a thumbnail unless refused; the
// render gate, once closed, keeps renderings waiting until it opens, so a test can ask again
// while one is in flight. Counts what it made. Safe on any thread.
class SimulatedFileIconSource final : public FileIconSource {
public:
    IconImageRef iconForFile(const std::string& path, double side) override;
    IconImageRef thumbnail(const std::string& path, double side, double scale) override;

    void refuseThumbnail(const std::string& path);
    void closeRenderGate();
    void openRenderGate();

    int iconCount() const;
    int renderCount() const;
    // Renderings waiting at the closed gate.
    int waitingRenderCount() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable gateOpened_;
    bool gateClosed_ = false;
    int waiting_ = 0;
    int icons_ = 0;
    int renders_ = 0;
    std::set<std::string> refused_;
};

} // namespace tarvello::platform
