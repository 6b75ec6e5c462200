#pragma once

#include "platform/core/ServiceSlot.h"
#include "platform/desktop/Pasteboard.h"
#include "stash/StashItem.h"

#include <functional>
#include <optional>
#include <string>

namespace tarvello {

// What the Stash's item actions ask of the system: the beep and opening URLs. The program
// installs the desktop's; an empty entry beeps nothing and opens nothing. Main thread.
struct StashItemActionServices {
    // The error text when the application could not open it; called on the main thread.
    using OpenCompletion = std::function<void(std::optional<std::string> error)>;

    std::function<void()> beep;
    // False when nothing opens the URL.
    std::function<bool(const std::string& url)> openURL;
    std::function<void(const std::string& url, const std::string& applicationURL,
                       OpenCompletion completion)>
        openURLWithApplication;

    static StashItemActionServices& current();
    static platform::ServiceSlot<StashItemActionServices>& serviceSlot();
};

// The item with every type a receiver may want (a link as URL and text, rich text as RTF and
// text), for the clipboard and for drags.
platform::PasteboardItem stashPasteboardItem(const StashItem& item);

// Clears the pasteboard and writes the item with every type a receiver may want (a link as
// URL and text, rich text as RTF and text); false when nothing was written.
bool writeStashItemToPasteboard(const StashItem& item, platform::Pasteboard& pasteboard);

// Posts Command-V (the V key of the ANSI layout) down, then up, at the HID tap, unmarked;
// false when no keyboard event can be made: then nothing is posted.
bool postPasteKeystroke();

} // namespace tarvello
