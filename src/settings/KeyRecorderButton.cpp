#include "settings/KeyRecorderButton.h"

#include "platform/ui/Fonts.h"

#include <QFocusEvent>
#include <QKeyEvent>

namespace tarvello {

KeyRecorderButton::KeyRecorderButton(QWidget* parent) : QPushButton(parent) {
    setFont(platform::qFont(platform::systemFont(11)));
    setFocusPolicy(Qt::StrongFocus);
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] { beginRecording(); });
    showTitle();
}

void KeyRecorderButton::setRecordedKey(TarvelloRecordedKey key) {
    recorder_.setRecordedKey(std::move(key));
    showTitle();
}

void KeyRecorderButton::showTitle() {
    auto title = QString::fromStdString(recorder_.title());
    // A long name loses its middle, not its ends.
    auto available = width() > 24 ? width() - 16 : 200;
    setText(fontMetrics().elidedText(title, Qt::ElideMiddle, available));
}

void KeyRecorderButton::beginRecording() {
    recorder_.beginRecording();
    showTitle();
    setFocus(Qt::OtherFocusReason);
}

void KeyRecorderButton::recordKey(const platform::KeyInput& key) {
    std::optional<std::string> characters;
    if (!key.charactersIgnoringModifiers.empty()) {
        characters = key.charactersIgnoringModifiers;
    }
    auto recorded = recorder_.recordKey(key.keyCode, characters);
    showTitle();
    if (recorded && onRecord) {
        onRecord(recorded->keyCode, recorded->displayName);
    }
}

void KeyRecorderButton::keyPressEvent(QKeyEvent* event) {
    if (!recorder_.isRecording()) {
        QPushButton::keyPressEvent(event);
        return;
    }
    // A modifier pressed alone only changes the flags: it is not a key to record.
    switch (event->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
        return;
    default:
        recordKey(platform::keyInputFromQt(*event));
    }
}

void KeyRecorderButton::focusOutEvent(QFocusEvent* event) {
    QPushButton::focusOutEvent(event);
    if (recorder_.isRecording()) {
        recorder_.endRecording();
        showTitle();
    }
}

} // namespace tarvello
