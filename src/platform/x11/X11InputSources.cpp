#include "platform/x11/X11InputSources.h"

#include "platform/core/DispatchQueue.h"
#include "platform/x11/X11InputStream.h"

namespace tarvello::platform {

X11InputSources::X11InputSources(std::shared_ptr<X11InputStream> stream)
    : stream_(std::move(stream)), announced_(currentInputSourceIdentifier()) {}

std::optional<std::string> X11InputSources::currentInputSourceIdentifier() {
    auto table = stream_->keyTable();
    auto group = stream_->currentGroup();
    if (group >= table->groups().size()) {
        return std::nullopt;
    }
    return table->groups()[group].identifier;
}

KeyboardLayoutPtr X11InputSources::currentKeyboardLayout() {
    return stream_->keyTable()->layout(stream_->currentGroup());
}

std::optional<std::vector<std::string>> X11InputSources::keyboardInputSourceIdentifiers() {
    std::vector<std::string> identifiers;
    for (const auto& group : stream_->keyTable()->groups()) {
        identifiers.push_back(group.identifier);
    }
    return identifiers;
}

bool X11InputSources::selectKeyboardInputSource(std::string_view identifier) {
    const auto& groups = stream_->keyTable()->groups();
    for (std::size_t group = 0; group < groups.size(); ++group) {
        if (groups[group].identifier == identifier) {
            return stream_->lockGroup(static_cast<std::uint32_t>(group));
        }
    }
    return false;
}

void X11InputSources::keyboardChanged() {
    auto current = currentInputSourceIdentifier();
    {
        std::lock_guard lock(mutex_);
        if (current == announced_) {
            return;
        }
        announced_ = current;
    }
    MainQueue::async([center = center_, object = static_cast<const void*>(this)] {
        center->post(selectedKeyboardInputSourceDidChangeNotification, object);
    });
}

} // namespace tarvello::platform
