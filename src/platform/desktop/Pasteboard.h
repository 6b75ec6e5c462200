#pragma once

#include "platform/core/PropertyValue.h"
#include "platform/core/ServiceSlot.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tarvello::platform {

// Type identifiers of pasteboard contents, as the readers ask for them.
namespace PasteboardTypes {
inline constexpr const char* fileURL = "public.file-url";
inline constexpr const char* url = "public.url";
inline constexpr const char* string = "public.utf8-plain-text";
inline constexpr const char* tiff = "public.tiff";
inline constexpr const char* png = "public.png";
inline constexpr const char* rtf = "public.rtf";
inline constexpr const char* legacyFilenames = "NSFilenamesPboardType";
// A Launcher sidebar row moved within its table: the source row in decimal.
inline constexpr const char* launcherSidebarReorder = "co.morvane.Tarvello.LauncherSidebarReorder";
} // namespace PasteboardTypes

inline constexpr const char* generalPasteboardName = "Apple CFPasteboard general";

// Posted on the default centre, with the pasteboard as object, each time the change count of a
// pasteboard that announces its changes moved.
inline constexpr const char* pasteboardChangeCountDidChange =
    "TarvelloPasteboardChangeCountDidChange";

// One item of a pasteboard: its types in the order offered, each with its bytes. Copies share
// the bytes, which may be large.
class PasteboardItem final {
public:
    using Bytes = std::shared_ptr<const std::string>;

    PasteboardItem() = default;
    explicit PasteboardItem(std::vector<std::pair<std::string, std::string>> representations);

    std::vector<std::string> types() const;
    // The bytes of the first representation of `type`.
    Bytes data(const std::string& type) const;
    // The same bytes as text; ill-formed UTF-8 is replaced, so the answer is always valid.
    std::optional<std::string> string(const std::string& type) const;

    void add(std::string type, std::string bytes);
    void add(std::string type, Bytes bytes) {
        representations_.emplace_back(std::move(type), std::move(bytes));
    }
    bool empty() const { return representations_.empty(); }
    const std::vector<std::pair<std::string, Bytes>>& representations() const {
        return representations_;
    }

private:
    std::vector<std::pair<std::string, Bytes>> representations_;
};

// The clipboard and the pasteboards of drags. Main thread.
class Pasteboard {
public:
    virtual ~Pasteboard() = default;

    // The general pasteboard answers `generalPasteboardName`; every drag pasteboard another.
    virtual std::string name() const = 0;
    // Moves on every write by anyone; the same number means the same contents.
    virtual std::int64_t changeCount() const = 0;
    // None when the pasteboard has no item list at all.
    virtual std::optional<std::vector<PasteboardItem>> items() const = 0;
    virtual std::optional<PropertyValue> propertyList(const std::string& type) const = 0;
    // Replaces the whole contents with this plain text; false when the pasteboard takes no
    // writes (the pasteboard of a drag).
    virtual bool writeString(const std::string& /*text*/) { return false; }

    // Replaces the whole contents with one item of these bytes under `type` ("public.png").
    // False when the pasteboard refuses: its contents then stay as they were. A drag's
    // pasteboard refuses every write.
    virtual bool writeData(const std::string& /*type*/, std::string /*bytes*/) { return false; }
    // Clears the contents and writes these items, each with all its types. False when the
    // pasteboard refuses: its contents then stay as they were.
    virtual bool writeItems(const std::vector<PasteboardItem>& /*items*/) { return false; }

    // A window of the application that made the current contents, where the platform can tell
    // (on X11 the clipboard is held by a window); none otherwise, and for this program's own.
    virtual std::optional<std::uint32_t> contentsOwnerWindow() const { return std::nullopt; }

    // True where the platform tells of every change, so that a watcher can wait for
    // `pasteboardChangeCountDidChange` instead of reading the change count on a timer. The count
    // then moves only on the main thread.
    virtual bool announcesChanges() const { return false; }

    bool isGeneral() const { return name() == generalPasteboardName; }

    // The general pasteboard; throws std::logic_error when none is installed.
    static Pasteboard& general();
    static ServiceSlot<Pasteboard>& serviceSlot();
};

} // namespace tarvello::platform
