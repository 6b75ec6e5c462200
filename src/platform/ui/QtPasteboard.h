#pragma once

#include "platform/desktop/Pasteboard.h"

#include <QObject>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

class QMimeData;

namespace tarvello::platform {

// The general pasteboard over the application's clipboard. The change count moves only when
// the clipboard itself changes: the X11 selection follows every text selection and is never
// read. On X11 another program's clipboard is read off the main thread, over a connection of
// our own (readX11Clipboard), once items() is asked for it: the toolkit's read asks the server
// once for each offered type's name and waits up to 5 s on a slow owner, both on the main
// thread. Until the read is in, items() has nothing; the change count moves again once it is.
// A change during a read abandons it. Main thread.
class QtPasteboard final : public Pasteboard {
public:
    QtPasteboard();

    std::string name() const override { return generalPasteboardName; }
    std::int64_t changeCount() const override { return state_->changeCount; }
    std::optional<std::vector<PasteboardItem>> items() const override;
    std::optional<PropertyValue> propertyList(const std::string&) const override {
        return std::nullopt;
    }
    // On X11 the listed window of the client holding another program's clipboard, found with
    // its read; none until the read is in.
    std::optional<std::uint32_t> contentsOwnerWindow() const override;
    // On X11, where the server tells of each new clipboard owner.
    bool announcesChanges() const override;
    bool writeString(const std::string& text) override;
    // Image types go to the clipboard under their MIME type ("image/png").
    bool writeData(const std::string& type, std::string bytes) override;
    // Links and files go to "text/uri-list", text to "text/plain", RTF to "text/rtf", and a
    // TIFF image also as PNG, the only image type most receivers here read.
    bool writeItems(const std::vector<PasteboardItem>& items) override;

private:
    // Shared with the thread that reads another program's clipboard.
    struct State {
        std::int64_t changeCount = 1;
        // Moves with each change of another program's clipboard; the reader of an older one
        // sees it move and gives up.
        std::atomic<std::uint64_t> generation = 0;
        bool reading = false; // one read at a time, however fast the clipboard changes
        std::optional<std::uint64_t> readGeneration;
        std::vector<PasteboardItem> read;
        std::optional<std::uint32_t> readOwnerWindow;
        const QtPasteboard* pasteboard = nullptr; // the state lives no longer than its pasteboard
    };
    // Whether another program holds the X11 clipboard, as far as the toolkit knows.
    static bool holdsForeignX11Clipboard();
    static void readForeignClipboard(const std::shared_ptr<State>& state);
    // Moves the change count and tells whoever waits for it.
    static void countChange(State& state);

    std::shared_ptr<State> state_ = std::make_shared<State>();
    QObject connections_; // ends the clipboard connection with the pasteboard
};

// The pasteboard of one drop, over the drop's data, which must outlive it.
class QtDragPasteboard final : public Pasteboard {
public:
    explicit QtDragPasteboard(const QMimeData& data) : data_(data) {}

    std::string name() const override { return "drag"; }
    std::int64_t changeCount() const override { return 1; }
    std::optional<std::vector<PasteboardItem>> items() const override;
    std::optional<PropertyValue> propertyList(const std::string&) const override {
        return std::nullopt;
    }

private:
    const QMimeData& data_;
};

// Toolkit MIME data for a drag of one item: file URLs as a URI list, the one-path list under its
// own name, other types under their MIME type. The caller owns the result.
QMimeData* makeDragMimeData(const PasteboardItem& item);
// The text a drag offers under a pasteboard type; none when it offers none.
std::optional<std::string> mimeDataString(const QMimeData& data, const std::string& type);
// The MIME data of pasteboard items, as `QtPasteboard::writeItems` and drags out write them;
// null when no item holds a type the toolkit takes.
std::unique_ptr<QMimeData> mimeDataForPasteboardItems(const std::vector<PasteboardItem>& items);

// The items of toolkit MIME data, as the Stash reads them. Of each kind of content only the
// first offered type is read, and only when it is within maximumMimeOfferBytes; a larger offer is
// dropped with a log line.
std::vector<PasteboardItem> pasteboardItemsFromMimeData(const QMimeData& data);

} // namespace tarvello::platform
