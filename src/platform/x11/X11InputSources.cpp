#include "platform/x11/X11InputSources.h"

#include "platform/core/DispatchQueue.h"
#include "platform/x11/X11InputStream.h"

namespace tarvello::platform {

X11InputSources::X11InputSources(std::shared_ptr<X11InputStream> stream)
    : stream_(std::move(stream)), announced_(identifierOfGroup(stream_->currentGroup())) {}

std::optional<std::string> X11InputSources::identifierOfGroup(std::uint32_t group) const {
    auto table = stream_->keyTable();
    if (group >= table->groups().size()) {
        return std::nullopt;
    }
    return table->groups()[group].identifier;
}

// Asked of the server: the reader may be behind a switch made a moment ago, and a text field
// saving or restoring its layout then would take the one just left for the current one.
std::optional<std::string> X11InputSources::currentInputSourceIdentifier() {
    return identifierOfGroup(stream_->serverGroup().value_or(stream_->currentGroup()));
}

KeyboardLayoutPtr X11InputSources::currentKeyboardLayout() {
    return stream_->keyTable()->layout(stream_->currentGroup());
}

std::optional<std::vector<std::string>> X11InputSources::keyboardInputSourceIdentifiers() {
    // The table is held while it is read: the input stream may replace it meanwhile.
    auto table = stream_->keyTable();
    std::vector<std::string> identifiers;
    for (const auto& group : table->groups()) {
        identifiers.push_back(group.identifier);
    }
    return identifiers;
}

bool X11InputSources::selectKeyboardInputSource(std::string_view identifier) {
    auto table = stream_->keyTable();
    const auto& groups = table->groups();
    for (std::size_t group = 0; group < groups.size(); ++group) {
        if (groups[group].identifier == identifier) {
            return stream_->lockGroup(static_cast<std::uint32_t>(group));
        }
    }
    return false;
}

void X11InputSources::keyboardChanged() {
    // The group of the event just read, so that each switch is told in its order.
    auto current = identifierOfGroup(stream_->currentGroup());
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
