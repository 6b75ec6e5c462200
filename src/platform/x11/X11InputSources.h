#pragma once

#include "platform/desktop/InputSources.h"

#include <memory>
#include <mutex>

namespace tarvello::platform {

class X11InputStream;

// The keyboard layouts of an X11 session: the XKB groups of the keymap (input methods are not
// layouts and are not listed), identified "xkb:<layout>:<variant>" as the user chose them. The
// change notification follows the selected group and the keymap.
class X11InputSources final : public InputSources {
public:
    explicit X11InputSources(std::shared_ptr<X11InputStream> stream);

    std::optional<std::string> currentInputSourceIdentifier() override;
    KeyboardLayoutPtr currentKeyboardLayout() override;
    std::optional<std::vector<std::string>> keyboardInputSourceIdentifiers() override;
    bool selectKeyboardInputSource(std::string_view identifier) override;
    NotificationCenter& notificationCenter() override { return *center_; }

    // Any thread: the stream saw a new group or keymap; the notification follows on the main
    // queue when the selected source is another one.
    void keyboardChanged();

private:
    std::optional<std::string> identifierOfGroup(std::uint32_t group) const;

    const std::shared_ptr<X11InputStream> stream_;
    const std::shared_ptr<NotificationCenter> center_ = std::make_shared<NotificationCenter>();
    std::mutex mutex_;
    std::optional<std::string> announced_;
};

} // namespace tarvello::platform
