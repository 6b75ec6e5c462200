#pragma once

#include "foundation/TarvelloRecordedKey.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tarvello {

// The two states of a one-key recorder, idle and recording, and what it shows in each.
class KeyRecorder final {
public:
    static constexpr const char* recordingTitle = "Press key";
    static constexpr std::uint16_t escapeKeyCode = 53;

    const TarvelloRecordedKey& recordedKey() const { return recordedKey_; }
    // Shown when idle; does not end a recording.
    void setRecordedKey(TarvelloRecordedKey key) { recordedKey_ = std::move(key); }
    bool isRecording() const { return isRecording_; }
    // "Press key" while recording, else the recorded key's name.
    std::string title() const;

    void beginRecording() { isRecording_ = true; }
    // Leaves recording with the recorded key unchanged.
    void endRecording() { isRecording_ = false; }
    // Ends recording. Escape keeps the recorded key and gives none; any other key (modifiers are
    // never recorded) becomes the recorded key, which is returned to be reported.
    std::optional<TarvelloRecordedKey> recordKey(std::uint16_t keyCode,
                                                 const std::optional<std::string>& characters);

private:
    TarvelloRecordedKey recordedKey_{0, "-"};
    bool isRecording_ = false;
};

} // namespace tarvello
