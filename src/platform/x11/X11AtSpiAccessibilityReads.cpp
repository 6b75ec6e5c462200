#include "platform/x11/X11AtSpiAccessibility.h"

#include "platform/x11/X11AtSpiAccessibilityReader.h"

namespace tarvello::platform {

AXAttributeResult X11AtSpiAccessibility::readMenu(Reader& reader, const AXElement& element,
                                                  const X11AtSpiElements::Entry& entry,
                                                  std::string_view attribute) {
    auto pid = element.processIdentifier();
    auto objectToken = X11AtSpiElements::objectKind | (element.token() & ((1ull << 40) - 1));
    if (attribute == AXAttribute::role) {
        return value(AXRole::menu);
    }
    if (attribute == AXAttribute::parent) {
        return value(AXElement(pid, objectToken));
    }
    if (attribute == AXAttribute::children) {
        return value(reader.children(pid, entry.object, entry.windowToken, "menu"));
    }
    if (attribute == AXAttribute::window || attribute == AXAttribute::topLevelUIElement) {
        auto window = reader.windowTokenOf(objectToken, entry);
        return window ? value(AXElement(pid, window)) : noValue();
    }
    if (attribute == AXAttribute::enabled) {
        return value(true);
    }
    return unsupported();
}

AXAttributeResult X11AtSpiAccessibility::readValue(Reader& reader,
                                                   const X11AtSpiElements::Entry& entry,
                                                   const AtSpiNode& node, std::string_view role) {
    auto states = node.states;
    if (role == AXRole::checkBox || role == AXRole::radioButton) {
        if (AtSpiState::has(states, AtSpiState::indeterminate)) {
            return value(std::int64_t(2));
        }
        bool on = AtSpiState::has(states, AtSpiState::checked) ||
                  AtSpiState::has(states, AtSpiState::pressed);
        return value(std::int64_t(on ? 1 : 0));
    }
    if (role == AXRole::tab) {
        return value(std::int64_t(AtSpiState::has(states, AtSpiState::selected) ? 1 : 0));
    }
    auto& bus = reader.bus();
    if (isValueRole(role)) {
        auto current = bus.property(entry.object, valueInterface, "CurrentValue", reader.timeout());
        auto number = current ? current->number() : std::nullopt;
        if (!number) {
            return noValue();
        }
        if (role != AXRole::scrollBar) {
            return value(*number);
        }
        // Scroll bars answer where they stand between their ends, from 0 to 1.
        auto minimum = bus.property(entry.object, valueInterface, "MinimumValue", reader.timeout());
        auto maximum = bus.property(entry.object, valueInterface, "MaximumValue", reader.timeout());
        double low = minimum ? minimum->number().value_or(0) : 0;
        double high = maximum ? maximum->number().value_or(0) : 0;
        return value(high > low ? std::clamp((*number - low) / (high - low), 0.0, 1.0) : 0.0);
    }
    if (isTextRole(role) || role == AXRole::staticText) {
        auto reply = bus.call(entry.object, "org.a11y.atspi.Text", "GetText",
                              {std::int32_t(0), std::int32_t(-1)}, reader.timeout());
        if (reply.succeeded() && !reply.values.empty()) {
            return value(reply.values.front().text().value_or(""));
        }
        return node.name.empty() ? noValue() : value(node.name);
    }
    return noValue();
}

AXAttributeResult X11AtSpiAccessibility::readObject(Reader& reader, const AXElement& element,
                                                    const X11AtSpiElements::Entry& entry,
                                                    std::string_view attribute) {
    if (X11AtSpiElements::isMenuToken(element.token())) {
        return readMenu(reader, element, entry, attribute);
    }
    auto pid = element.processIdentifier();
    auto token = element.token();
    auto read = reader.node(token, entry.object);
    if (!read.node) {
        auto error = errorOf(read.outcome);
        return {error == AXError::attributeUnsupported ? AXError::invalidElement : error,
                std::nullopt};
    }
    const auto& node = *read.node;
    auto mapping = placedRole(node, entry.parentRoleName);
    std::string_view role = mapping.role;
    auto has = [&](int bit) { return AtSpiState::has(node.states, bit); };
    auto place = [&] { return reader.placeOf(token, entry, node); };
    if (attribute == AXAttribute::role) {
        return value(mapping.role);
    }
    if (attribute == AXAttribute::subrole) {
        return mapping.subrole ? value(mapping.subrole) : noValue();
    }
    if (attribute == AXAttribute::roleDescription) {
        return value(node.roleName);
    }
    if (attribute == AXAttribute::title) {
        return node.name.empty() ? noValue() : value(node.name);
    }
    if (attribute == AXAttribute::description || attribute == AXAttribute::identifier) {
        auto reply = reader.bus().call(
            entry.object, "org.freedesktop.DBus.Properties", "Get",
            {std::string(accessibleInterface),
             std::string(attribute == AXAttribute::identifier ? "AccessibleId" : "Description")},
            reader.timeout());
        auto outcome = outcomeOf(reply);
        if (outcome == AtSpiOutcome::gone || outcome == AtSpiOutcome::timedOut) {
            return {errorOf(outcome), std::nullopt};
        }
        auto text = reply.values.empty() ? std::nullopt : reply.values.front().text();
        return text && !text->empty() ? value(*text) : noValue();
    }
    if (attribute == AXAttribute::value) {
        return readValue(reader, entry, node, role);
    }
    if (attribute == AXAttribute::enabled) {
        return value(has(AtSpiState::enabled) || has(AtSpiState::sensitive));
    }
    if (attribute == AXAttribute::focused) {
        return value(has(AtSpiState::focused));
    }
    if (attribute == "AXSelected") {
        return value(has(AtSpiState::selected));
    }
    if (attribute == "AXExpanded") {
        return value(has(AtSpiState::expanded));
    }
    if (attribute == AXAttribute::isEditable) {
        return value(has(AtSpiState::editable));
    }
    if (attribute == AXAttribute::position || attribute == AXAttribute::size ||
        attribute == "AXFrame") {
        auto extents = place();
        if (!extents) {
            return noValue();
        }
        if (attribute == AXAttribute::position) {
            return value(extents->origin());
        }
        return attribute == AXAttribute::size ? value(extents->size()) : value(*extents);
    }
    if (attribute == AXAttribute::parent) {
        // Where the tree was read a moment ago, it knows the parent (not of a menu's items:
        // they hang from its menu element).
        bool menuParent = entry.parentRoleName == "menu" || entry.parentRoleName == "popup menu";
        if (auto shown = menuParent ? std::nullopt : reader.keptParentOf(token, entry)) {
            return value(AXElement(pid, *shown));
        }
        auto parent = reader.parentOf(entry.object);
        if (!parent || parent->path == atSpiRootPath) {
            return value(AXElement(pid, X11Element::application));
        }
        auto window = reader.windowTokenOf(token, entry);
        if (window && (reader.isOnItsOwnSurface(token) ||
                       reader.frameOfWindowToken(pid, window) == *parent)) {
            return value(AXElement(pid, window));
        }
        auto parentToken = elements_.tokenOf(pid, *parent, window);
        if (entry.parentRoleName == "menu" || entry.parentRoleName == "popup menu") {
            return value(
                AXElement(pid, X11AtSpiElements::menuKind | (parentToken & ((1ull << 40) - 1))));
        }
        return value(AXElement(pid, parentToken));
    }
    if (attribute == AXAttribute::children) {
        if (role == AXRole::menuBarItem || (role == AXRole::menuItem && node.roleName == "menu")) {
            return value(AXElementList{
                AXElement(pid, X11AtSpiElements::menuKind | (token & ((1ull << 40) - 1)))});
        }
        auto window = entry.windowToken ? entry.windowToken : reader.windowTokenOf(token, entry);
        return value(reader.children(pid, entry.object, window, node.roleName, token));
    }
    if (attribute == AXAttribute::window || attribute == AXAttribute::topLevelUIElement) {
        auto window = reader.windowTokenOf(token, entry);
        return window ? value(AXElement(pid, window)) : noValue();
    }
    if (attribute == visibleChildren) {
        if (node.relativeToWindow) {
            return unsupported();
        }
        auto window = entry.windowToken ? entry.windowToken : reader.windowTokenOf(token, entry);
        auto shown = reader.shownChildren(pid, token, window);
        return shown ? value(std::move(*shown)) : unsupported();
    }
    if (attribute == AXAttribute::verticalScrollBar ||
        attribute == AXAttribute::horizontalScrollBar) {
        if (role != AXRole::scrollArea) {
            return unsupported();
        }
        int wanted = attribute == AXAttribute::verticalScrollBar ? AtSpiState::vertical
                                                                 : AtSpiState::horizontal;
        auto children = reader.children(pid, entry.object, entry.windowToken, node.roleName);
        for (const auto& child : children) {
            auto childEntry = elements_.entry(child.token());
            auto childRead = childEntry ? reader.node(child.token(), childEntry->object)
                                        : AtSpiNodeRead{AtSpiOutcome::gone, std::nullopt};
            if (childRead.node && childRead.node->roleName == "scroll bar" &&
                AtSpiState::has(childRead.node->states, wanted)) {
                return value(child);
            }
        }
        return noValue();
    }
    if (attribute == "AXMenuItemMarkChar") {
        const auto& kind = node.roleName;
        bool marks = kind == "check menu item" || kind == "radio menu item" ||
                     kind == "menu item checkbox" || kind == "menu item radio";
        return marks && has(AtSpiState::checked) ? value(std::string("\u2713")) : noValue();
    }
    if (attribute == AXAttribute::menuItemCmdChar ||
        attribute == AXAttribute::menuItemCmdModifiers) {
        if (role != AXRole::menuItem || node.keyBindings.empty()) {
            return noValue();
        }
        // "mnemonic;path;accelerator": the accelerator is the shortcut.
        auto binding = node.keyBindings.front();
        binding = binding.substr(
            binding.find_last_of(';') == std::string::npos ? 0 : binding.find_last_of(';') + 1);
        auto shortcut = shortcutOf(binding);
        if (!shortcut) {
            return noValue();
        }
        return attribute == AXAttribute::menuItemCmdChar ? value(shortcut->character)
                                                         : value(std::int64_t(shortcut->modifiers));
    }
    return unsupported();
}

// GTK takes the focused state from its widgets while another client holds the keyboard, and a
// keyboard layer of this program is such a client: the object that had focus last in the window
// stands in while it is still on show there.
std::optional<AtSpiReference>
X11AtSpiAccessibility::keptFocus(Reader& reader, int processIdentifier, std::uint32_t window) {
    std::optional<AtSpiReference> kept;
    {
        std::lock_guard lock(focusMutex_);
        if (auto found = lastFocused_.find({processIdentifier, window});
            found != lastFocused_.end()) {
            kept = found->second;
        }
    }
    if (!kept && events_) {
        kept = events_->lastFocusedObject(processIdentifier);
    }
    if (!kept) {
        return std::nullopt;
    }
    auto token = elements_.tokenOf(processIdentifier, *kept, 0);
    auto entry = elements_.entry(token);
    auto reads = readAtSpiNodes(reader.bus(), {*kept}, reader.timeout());
    bool showing = !reads.empty() && reads.front().node &&
                   AtSpiState::has(reads.front().node->states, AtSpiState::showing);
    if (!entry || !showing || reader.windowTokenOf(token, *entry) != X11Element::window(window)) {
        return std::nullopt;
    }
    return kept;
}

AXElementResult X11AtSpiAccessibility::elementAtPosition(const AXElement& application, float x,
                                                         float y) {
    auto window = windows_.elementAtPosition(application, x, y);
    // None of the application's windows at the point: one of its pop-ups may hang past its
    // window's edge there.
    bool outside =
        window.error == AXError::noValue && application.token() == X11Element::application;
    auto connected = window.error == AXError::success || outside ? bus() : nullptr;
    if (!connected) {
        return window;
    }
    auto pid = outside ? application.processIdentifier() : window.element.processIdentifier();
    auto windowToken = outside ? 0 : window.element.token();
    Reader reader(*this, *connected, timeoutOf(application, options_.defaultTimeout));
    // Asked in the toolkit's own coordinates: root pixels, or relative to the window's content.
    auto point = reader.snapshot().toRoot(DesktopPoint{x, y});
    std::uint32_t coordinates = 0;
    std::optional<AtSpiReference> current;
    std::optional<AtSpiReference> deepest;
    // A pop-up on a surface of its own lies over the windows: asked from where it places its
    // objects.
    if (auto popover = reader.popoverAt(pid, windowToken, point)) {
        auto entry = elements_.entry(popover->token);
        if (!entry) {
            return window;
        }
        current = deepest = entry->object;
        windowToken = popover->windowToken;
        point = {point.x - popover->surface.offsetX, point.y - popover->surface.offsetY};
        coordinates = 1;
    } else if (outside || !(current = reader.frameOfWindowToken(pid, windowToken))) {
        return window;
    } else if (connected->placesRelativeToWindow(current->bus, reader.timeout())) {
        auto content = reader.contentOf(pid, windowToken);
        if (!content) {
            return window;
        }
        point = {point.x - content->x, point.y - content->y};
        coordinates = 1;
    }
    // In the toolkit's own units where it draws at a scale of its own.
    const double scale = elements_.scaleOf(pid);
    point = {point.x / scale, point.y / scale};
    // Right after a scan (the covered labels are tested now) the showing tree answers.
    if (auto shown = coordinates == 0 && !deepest
                         ? reader.shownAt(pid, windowToken, *current, point)
                         : std::nullopt) {
        return *shown ? AXElementResult{AXError::success, AXElement(pid, *shown)} : window;
    }
    std::set<AtSpiReference> seen{*current};
    for (int depth = 0; depth < maximumAncestors; ++depth) {
        auto reply = connected->call(
            *current, "org.a11y.atspi.Component", "GetAccessibleAtPoint",
            {std::int32_t(std::lround(point.x)), std::int32_t(std::lround(point.y)), coordinates},
            reader.timeout());
        auto next =
            reply.values.empty() ? std::nullopt : AtSpiReference::from(reply.values.front());
        if (!next || !seen.insert(*next).second) {
            break;
        }
        deepest = next;
        current = next;
        // A leaf of the tree read a moment ago holds nothing deeper to ask for.
        auto kept = elements_.freshChildren(elements_.tokenOf(pid, *next, windowToken),
                                            reader.now(), nodeLifetime);
        if (kept && kept->empty()) {
            break;
        }
    }
    if (!deepest) {
        return window;
    }
    return {AXError::success, AXElement(pid, elements_.tokenOf(pid, *deepest, windowToken))};
}

} // namespace tarvello::platform
