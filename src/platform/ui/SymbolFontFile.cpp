#include "platform/ui/SymbolFontFile.h"

#include <QFile>

namespace tarvello::platform {

SymbolFontFile::SymbolFontFile(std::filesystem::path path) : state_(std::make_shared<State>()) {
    state_->path = std::move(path);
}

SymbolFontFile& SymbolFontFile::installed() {
    static SymbolFontFile file(
        "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");
    return file;
}

void SymbolFontFile::readInBackground(const DispatchQueue& queue) {
    {
        std::lock_guard lock(state_->mutex);
        if (state_->isReading || state_->bytes || state_->isTaken) {
            return;
        }
        state_->isReading = true;
    }
    // The state outlives this object if the read ends after it.
    queue.async([state = state_] {
        auto bytes = read(state->path);
        std::lock_guard lock(state->mutex);
        state->isReading = false;
        if (!state->isTaken) {
            state->bytes = std::move(bytes);
        }
    });
}

QByteArray SymbolFontFile::take() {
    {
        std::lock_guard lock(state_->mutex);
        state_->isTaken = true;
        if (state_->bytes) {
            auto bytes = std::move(*state_->bytes);
            state_->bytes.reset();
            return bytes;
        }
    }
    // Not read yet: waiting for the background read would be no shorter than reading here.
    return read(state_->path);
}

QByteArray SymbolFontFile::read(const std::filesystem::path& path) {
    QFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

} // namespace tarvello::platform
