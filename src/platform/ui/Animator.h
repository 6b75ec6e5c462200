#pragma once

#include "platform/ui/TimingCurve.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QVariantAnimation;

namespace tarvello::platform {

// One value animated from `from` to `to` over `duration` seconds.
struct Animation {
    // Names the animation on its target; a new one under the same key replaces it.
    std::string key;
    // What it changes ("opacity", "transform.translation.x"), for whoever reads the records.
    std::string keyPath;
    double from = 0;
    double to = 1;
    double duration = 0.25;
    TimingCurve timingCurve = TimingCurve::standard();
    // Sets the value: `from` at once, then every frame, `to` at the end.
    std::function<void(double value)> apply;
    // After the end value (true), or when replaced or removed (false). Not called once the
    // target is gone.
    std::function<void(bool finished)> completion;
};

// An animation as it was added, for tests.
struct AnimationRecord {
    QPointer<QObject> target;
    std::string key;
    std::string keyPath;
    double from = 0;
    double to = 0;
    double duration = 0;
    TimingCurve timingCurve;
};

// The one animator of the views. In the program it runs on Qt's animation clock; tests make it
// instant (an animation applies its end value and completes as it is added) and read the
// records of what was added. Main thread.
class Animator final {
public:
    static Animator& shared();

    void add(QObject& target, Animation animation);
    // Stops the target's animation under `key` where it stands.
    void remove(QObject& target, std::string_view key);
    bool isAnimating(const QObject& target, std::string_view key) const;

    bool isInstant() const { return instant_; }
    void setInstant(bool instant) { instant_ = instant; }
    bool isRecording() const { return recording_; }
    void setRecording(bool recording) { recording_ = recording; }
    const std::vector<AnimationRecord>& records() const { return records_; }
    // The records of `target`, in the order they were added.
    std::vector<AnimationRecord> records(const QObject& target) const;
    void clearRecords() { records_.clear(); }

private:
    struct Running {
        QPointer<QVariantAnimation> animation;
        std::function<void(bool)> completion;
    };
    using Key = std::pair<const QObject*, std::string>;

    void finish(const Key& key);
    std::function<void(bool)> take(const Key& key);

    std::map<Key, Running, std::less<>> running_;
    std::vector<AnimationRecord> records_;
    bool instant_ = false;
    bool recording_ = false;
};

// Instant, recorded animations for the life of a test; the records start empty.
class ScopedInstantAnimations final {
public:
    ScopedInstantAnimations();
    ~ScopedInstantAnimations();
    ScopedInstantAnimations(const ScopedInstantAnimations&) = delete;
    ScopedInstantAnimations& operator=(const ScopedInstantAnimations&) = delete;

    Animator& animator() { return Animator::shared(); }

private:
    bool wasInstant_;
    bool wasRecording_;
};

} // namespace tarvello::platform
