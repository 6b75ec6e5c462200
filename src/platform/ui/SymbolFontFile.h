#pragma once

#include "platform/core/DispatchQueue.h"

#include <QByteArray>

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

namespace tarvello::platform {

// The symbols' font file, read once. On a busy disk the read can wait for most of a second, so
// the program reads it on a background queue at start and the first symbol a view paints finds
// it in memory. Any thread.
class SymbolFontFile final {
public:
    explicit SymbolFontFile(std::filesystem::path path);

    // The program's: the installed Material Icons file.
    static SymbolFontFile& installed();

    // Reads the file on `queue`, once, and not after the bytes were taken.
    void readInBackground(const DispatchQueue& queue);
    // The bytes read in the background, handed over once; else the file read now. Empty when
    // the file cannot be read.
    QByteArray take();

    const std::filesystem::path& path() const { return state_->path; }

private:
    struct State {
        std::filesystem::path path;
        std::mutex mutex;
        bool isReading = false;
        bool isTaken = false;
        std::optional<QByteArray> bytes;
    };
    static QByteArray read(const std::filesystem::path& path);

    std::shared_ptr<State> state_;
};

} // namespace tarvello::platform
