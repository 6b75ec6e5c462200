#pragma once

#include "platform/ui/KeyInput.h"
#include "settings/KeyRecorder.h"

#include <QPushButton>

#include <cstdint>
#include <functional>
#include <string>

namespace tarvello {

// A small push button that records one key press: a click starts recording ("Press key"), the
// next key ends it and is reported, Escape or losing the keyboard ends it without a change.
class KeyRecorderButton final : public QPushButton {
public:
    explicit KeyRecorderButton(QWidget* parent = nullptr);

    const TarvelloRecordedKey& recordedKey() const { return recorder_.recordedKey(); }
    // Shows the key; the Keyboard tab uses it for the stored shortcut.
    void setRecordedKey(TarvelloRecordedKey key);
    bool isRecording() const { return recorder_.isRecording(); }

    // Called with the key code and the name after a key was recorded.
    std::function<void(std::uint16_t, const std::string&)> onRecord;

    void beginRecording();
    // The key of a key press while recording (Command combinations too: only the code counts).
    void recordKey(const platform::KeyInput& key);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showTitle();

    KeyRecorder recorder_;
};

} // namespace tarvello
