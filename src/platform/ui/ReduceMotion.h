#pragma once

namespace tarvello::platform {

// The desktop's accessibility display setting "reduce motion": animations that move things
// only fade while it is on. Qt reads no such setting from Linux desktops, so it is off until
// the program sets it. Any thread.
bool accessibilityDisplayShouldReduceMotion();
void setAccessibilityDisplayShouldReduceMotion(bool reduce);

// Sets the setting for the life of a test.
class ScopedReduceMotion final {
public:
    explicit ScopedReduceMotion(bool reduce);
    ~ScopedReduceMotion();
    ScopedReduceMotion(const ScopedReduceMotion&) = delete;
    ScopedReduceMotion& operator=(const ScopedReduceMotion&) = delete;

private:
    bool previous_;
};

} // namespace tarvello::platform
