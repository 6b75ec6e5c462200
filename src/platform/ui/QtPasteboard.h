#pragma once

#include "platform/desktop/Pasteboard.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QMimeData;

namespace tarvello::platform {

// The general pasteboard over the application's clipboard. The change count moves only when
// the clipboard itself changes: the X11 selection follows every text selection and is never
// read. On X11 an offer's size is asked before it is read, and another program's clipboard is
// read only once its owner answered a question for its types off the main thread: the toolkit
// waits up to 5 s on an owner that never answers. Until then (and for an owner that stays silent
// past a bound) items() reads nothing; the change count moves once the owner's answer is in.
// Main thread.
class QtPasteboard final : public Pasteboard {
public:
    QtPasteboard();

    std::string name() const override { return generalPasteboardName; }
    std::int64_t changeCount() const override { return state_->changeCount; }
    std::optional<std::vector<PasteboardItem>> items() const override;
    std::optional<PropertyValue> propertyList(const std::string&) const override {
        return std::nullopt;
    }
    // On X11 the listed window of the client holding the clipboard (a few round trips to the
    // server, never to that client).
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
    // Shared with the threads that ask another program's clipboard owner whether it answers.
    struct State {
        std::int64_t changeCount = 1;
        std::uint64_t generation = 0; // moves with each change of another program's clipboard
        std::optional<std::uint64_t> asked;
        bool asking = false; // one question at a time, however fast the clipboard changes
        std::optional<std::uint64_t> answered;
        std::optional<std::uint64_t> silent;
        const QtPasteboard* pasteboard = nullptr; // the state lives no longer than its pasteboard
    };
    // Whether another program holds the X11 clipboard, as far as the toolkit knows.
    static bool holdsForeignX11Clipboard();
    static void askOwner(const std::shared_ptr<State>& state);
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
// first offered type is read, and only when it is within maximumMimeOfferBytes: `announcedSize`,
// when given, tells an offer's size before it is read; a larger offer is dropped with a log line.
using MimeOfferSize = std::function<std::optional<std::int64_t>(const std::string& mimeType)>;
std::vector<PasteboardItem> pasteboardItemsFromMimeData(const QMimeData& data,
                                                        const MimeOfferSize& announcedSize = {});

} // namespace tarvello::platform
