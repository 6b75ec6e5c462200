#include "settings/KeyRecorder.h"
#include "platform/desktop/KeyNames.h"

namespace tarvello {

std::string KeyRecorder::title() const {
    return isRecording_ ? recordingTitle : platform::keyText(recordedKey_.displayName);
}

std::optional<TarvelloRecordedKey>
KeyRecorder::recordKey(std::uint16_t keyCode, const std::optional<std::string>& characters) {
    isRecording_ = false;
    if (keyCode == escapeKeyCode) {
        return std::nullopt;
    }
    recordedKey_ = {keyCode, TarvelloRecordedKey::makeDisplayName(keyCode, characters)};
    return recordedKey_;
}

} // namespace tarvello
