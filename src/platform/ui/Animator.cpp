#include "platform/ui/Animator.h"

#include <QVariantAnimation>

#include <cmath>

namespace tarvello::platform {

Animator& Animator::shared() {
    static Animator animator;
    return animator;
}

std::function<void(bool)> Animator::take(const Key& key) {
    auto it = running_.find(key);
    if (it == running_.end()) {
        return {};
    }
    auto running = std::move(it->second);
    running_.erase(it);
    if (!running.animation) {
        // Its target is gone, and with it the animation.
        return {};
    }
    QObject::disconnect(running.animation, nullptr, nullptr, nullptr);
    running.animation->stop();
    running.animation->deleteLater();
    return running.completion;
}

void Animator::finish(const Key& key) {
    auto completion = take(key);
    if (completion) {
        completion(true);
    }
}

void Animator::add(QObject& target, Animation animation) {
    Key key{&target, animation.key};
    if (auto replaced = take(key)) {
        replaced(false);
    }
    if (recording_) {
        records_.push_back({&target, animation.key, animation.keyPath, animation.from, animation.to,
                            animation.duration, animation.timingCurve});
    }
    if (instant_ || !(animation.duration > 0)) {
        if (animation.apply) {
            animation.apply(animation.to);
        }
        if (animation.completion) {
            animation.completion(true);
        }
        return;
    }
    auto* driver = new QVariantAnimation(&target);
    driver->setStartValue(0.0);
    driver->setEndValue(1.0);
    driver->setDuration(static_cast<int>(std::lround(animation.duration * 1000)));
    QObject::connect(driver, &QVariantAnimation::valueChanged, driver,
                     [apply = animation.apply, from = animation.from, to = animation.to,
                      curve = animation.timingCurve](const QVariant& time) {
                         if (apply) {
                             apply(from + (to - from) * curve.progress(time.toDouble()));
                         }
                     });
    QObject::connect(driver, &QVariantAnimation::finished, driver, [this, key] { finish(key); });
    // Gone with its target: forget it, without completing.
    QObject::connect(driver, &QObject::destroyed, [this, key] {
        if (auto it = running_.find(key); it != running_.end() && !it->second.animation) {
            running_.erase(it);
        }
    });
    running_[key] = {driver, std::move(animation.completion)};
    if (animation.apply) {
        animation.apply(animation.from);
    }
    driver->start();
}

void Animator::remove(QObject& target, std::string_view key) {
    if (auto completion = take(Key{&target, std::string(key)})) {
        completion(false);
    }
}

bool Animator::isAnimating(const QObject& target, std::string_view key) const {
    auto it = running_.find(Key{&target, std::string(key)});
    return it != running_.end() && it->second.animation;
}

std::vector<AnimationRecord> Animator::records(const QObject& target) const {
    std::vector<AnimationRecord> result;
    for (const auto& record : records_) {
        if (record.target == &target) {
            result.push_back(record);
        }
    }
    return result;
}

ScopedInstantAnimations::ScopedInstantAnimations()
    : wasInstant_(Animator::shared().isInstant()), wasRecording_(Animator::shared().isRecording()) {
    auto& animator = Animator::shared();
    animator.setInstant(true);
    animator.setRecording(true);
    animator.clearRecords();
}

ScopedInstantAnimations::~ScopedInstantAnimations() {
    auto& animator = Animator::shared();
    animator.clearRecords();
    animator.setInstant(wasInstant_);
    animator.setRecording(wasRecording_);
}

} // namespace tarvello::platform
