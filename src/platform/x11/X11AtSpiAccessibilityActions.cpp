#include "platform/x11/X11AtSpiAccessibility.h"

#include "platform/x11/X11AtSpiAccessibilityReader.h"

namespace tarvello::platform {

AXError X11AtSpiAccessibility::writeObject(Reader& reader, const AXElement& element,
                                           const X11AtSpiElements::Entry& entry,
                                           std::string_view attribute, const AXValue& value) {
    auto& bus = reader.bus();
    auto token = element.token();
    auto readBack = [&](std::string_view name) {
        elements_.forgetNode(token);
        return copyAttributeValue(element, name);
    };
    auto role = readBack(AXAttribute::role);
    if (!role.succeeded()) {
        return role.error;
    }
    auto roleName = role.string().value_or("");
    if (attribute == AXAttribute::focused) {
        auto* flag = value.get<bool>();
        if (!flag) {
            return AXError::illegalArgument;
        }
        if (!*flag) {
            return AXError::success;
        }
        auto grab = [&] {
            return outcomeOf(bus.call(entry.object, "org.a11y.atspi.Component", "GrabFocus", {},
                                      reader.timeout()));
        };
        if (auto outcome = grab(); outcome != AtSpiOutcome::answered) {
            return errorOf(outcome);
        }
        auto focused = [&] {
            auto answer = readBack(AXAttribute::focused);
            return answer.get<bool>() && *answer.get<bool>();
        };
        // Keyboard focus lives in the active window. A toolkit may call a control of an
        // inactive window focused already, or only once the window manager's focus reached it.
        auto window = reader.windowTokenOf(token, entry);
        if (window && !isActiveWindow(element.processIdentifier(), window)) {
            windows_.setAttributeValue(AXElement(element.processIdentifier(), window),
                                       AXAttribute::main, true);
            grab();
        }
        auto& clock = Clock::current();
        for (auto giveUp = clock.uptime() + reader.timeout(); !focused();) {
            if (clock.uptime() >= giveUp) {
                return AXError::cannotComplete;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return AXError::success;
    }
    if (attribute == AXAttribute::value) {
        if (auto* text = value.get<std::string>(); text && isTextRole(roleName)) {
            auto reply = bus.call(entry.object, "org.a11y.atspi.EditableText", "SetTextContents",
                                  {*text}, reader.timeout());
            if (!reply.succeeded()) {
                return errorOf(outcomeOf(reply));
            }
            return readBack(AXAttribute::value).string() == *text ? AXError::success
                                                                  : AXError::cannotComplete;
        }
        std::optional<double> number;
        if (auto* real = value.get<double>()) {
            number = *real;
        } else if (auto* whole = value.get<std::int64_t>()) {
            number = double(*whole);
        }
        if (!number || !isValueRole(roleName)) {
            return number || isValueRole(roleName) ? AXError::attributeUnsupported
                                                   : AXError::illegalArgument;
        }
        double wanted = *number;
        if (roleName == AXRole::scrollBar) {
            auto low = bus.property(entry.object, valueInterface, "MinimumValue", reader.timeout());
            auto high =
                bus.property(entry.object, valueInterface, "MaximumValue", reader.timeout());
            double minimum = low ? low->number().value_or(0) : 0;
            double maximum = high ? high->number().value_or(0) : 0;
            wanted = minimum + std::clamp(wanted, 0.0, 1.0) * (maximum - minimum);
        }
        if (!bus.connection().setProperty(entry.object.bus, entry.object.path, valueInterface,
                                          "CurrentValue", wanted, reader.timeout())) {
            return AXError::cannotComplete;
        }
        auto answer = readBack(AXAttribute::value);
        auto* after = answer.get<double>();
        return after && std::abs(*after - *number) < 1e-6 * std::max(1.0, std::abs(*number)) + 1e-3
                   ? AXError::success
                   : AXError::cannotComplete;
    }
    if (attribute == "AXSelected") {
        auto* flag = value.get<bool>();
        if (!flag) {
            return AXError::illegalArgument;
        }
        auto parent = reader.parentOf(entry.object);
        auto index =
            bus.call(entry.object, accessibleInterface, "GetIndexInParent", {}, reader.timeout());
        auto position = index.values.empty() ? std::nullopt : index.values.front().integer();
        if (!parent || !position) {
            return AXError::cannotComplete;
        }
        auto reply =
            bus.call(*parent, "org.a11y.atspi.Selection", *flag ? "SelectChild" : "DeselectChild",
                     {std::int32_t(*position)}, reader.timeout());
        if (!reply.succeeded()) {
            return errorOf(outcomeOf(reply)) == AXError::attributeUnsupported
                       ? AXError::attributeUnsupported
                       : AXError::cannotComplete;
        }
        auto answer = readBack("AXSelected");
        auto* selected = answer.get<bool>();
        return selected && *selected == *flag ? AXError::success : AXError::cannotComplete;
    }
    return AXError::attributeUnsupported;
}

AXError X11AtSpiAccessibility::performAction(const AXElement& element, std::string_view action) {
    if (element.isNull()) {
        return AXError::illegalArgument;
    }
    if (X11AtSpiElements::isMenuToken(element.token())) {
        return AXError::actionUnsupported;
    }
    if (!X11AtSpiElements::isObjectToken(element.token())) {
        return windows_.performAction(element, action);
    }
    auto entry = elements_.entry(element.token());
    if (!entry || entry->processIdentifier != element.processIdentifier()) {
        return AXError::invalidElement;
    }
    auto connected = bus();
    if (!connected) {
        return AXError::cannotComplete;
    }
    Reader reader(*this, *connected, timeoutOf(element, options_.defaultTimeout));
    auto error = act(reader, element, *entry, action);
    elements_.forgetNode(element.token());
    return error;
}

AXError X11AtSpiAccessibility::act(Reader& reader, const AXElement& element,
                                   const X11AtSpiElements::Entry& entry, std::string_view action) {
    auto read = reader.node(element.token(), entry.object);
    if (!read.node) {
        auto error = errorOf(read.outcome);
        return error == AXError::attributeUnsupported ? AXError::invalidElement : error;
    }
    const auto& node = *read.node;
    if (action == AXAction::raise) {
        auto window = reader.windowTokenOf(element.token(), entry);
        return window ? windows_.performAction(AXElement(element.processIdentifier(), window),
                                               AXAction::raise)
                      : AXError::cannotComplete;
    }
    for (std::size_t index = 0; index < node.actions.size(); ++index) {
        auto mapped = axActionOf(node.actions[index]);
        bool confirms = action == "AXConfirm" &&
                        (node.actions[index] == "activate" || node.actions[index] == "Confirm");
        if (!confirms && (!mapped || action != *mapped)) {
            continue;
        }
        auto reply = reader.bus().call(entry.object, "org.a11y.atspi.Action", "DoAction",
                                       {std::int32_t(index)}, reader.timeout());
        if (!reply.succeeded()) {
            auto error = errorOf(outcomeOf(reply));
            return error == AXError::attributeUnsupported ? AXError::actionUnsupported : error;
        }
        auto done = reply.values.empty() ? std::nullopt : reply.values.front().boolean();
        return done.value_or(true) ? AXError::success : AXError::cannotComplete;
    }
    auto role = placedRole(node, entry.parentRoleName).role;
    // A page tab names no action of its own: pressing it selects it in its tab list.
    if (action == AXAction::press && std::string_view(role) == AXRole::tab) {
        return writeObject(reader, element, entry, "AXSelected", true);
    }
    // Sliders and spin buttons step through their value when the toolkit names no action.
    if ((action == "AXIncrement" || action == "AXDecrement") && isValueRole(role)) {
        auto& bus = reader.bus();
        auto property = [&](const char* name) {
            auto answer = bus.property(entry.object, valueInterface, name, reader.timeout());
            return answer ? answer->number() : std::nullopt;
        };
        auto current = property("CurrentValue");
        auto minimum = property("MinimumValue").value_or(0);
        auto maximum = property("MaximumValue").value_or(0);
        auto step = property("MinimumIncrement").value_or(0);
        if (!current) {
            return AXError::cannotComplete;
        }
        if (step <= 0) {
            step = maximum > minimum ? (maximum - minimum) / 10 : 1;
        }
        double wanted = std::clamp(*current + (action == "AXIncrement" ? step : -step), minimum,
                                   std::max(minimum, maximum));
        if (!bus.connection().setProperty(entry.object.bus, entry.object.path, valueInterface,
                                          "CurrentValue", wanted, reader.timeout())) {
            return AXError::cannotComplete;
        }
        auto after = property("CurrentValue");
        return after && std::abs(*after - wanted) < 1e-6 + std::abs(step) / 2
                   ? AXError::success
                   : AXError::cannotComplete;
    }
    return AXError::actionUnsupported;
}

AXActionNamesResult X11AtSpiAccessibility::copyActionNames(const AXElement& element) {
    if (X11AtSpiElements::isMenuToken(element.token())) {
        return {AXError::success, {}};
    }
    if (!X11AtSpiElements::isObjectToken(element.token())) {
        return windows_.copyActionNames(element);
    }
    auto entry = elements_.entry(element.token());
    auto connected = bus();
    if (!entry || entry->processIdentifier != element.processIdentifier()) {
        return {AXError::invalidElement, {}};
    }
    if (!connected) {
        return {AXError::cannotComplete, {}};
    }
    Reader reader(*this, *connected, timeoutOf(element, options_.defaultTimeout));
    auto read = reader.node(element.token(), entry->object);
    if (!read.node) {
        auto error = errorOf(read.outcome);
        return {error == AXError::attributeUnsupported ? AXError::invalidElement : error, {}};
    }
    std::vector<std::string> names;
    auto add = [&](const std::string& name) {
        if (std::find(names.begin(), names.end(), name) == names.end()) {
            names.push_back(name);
        }
    };
    for (const auto& action : read.node->actions) {
        if (auto mapped = axActionOf(action)) {
            add(*mapped);
        }
        if (action == "activate" || action == "Confirm") {
            add("AXConfirm");
        }
    }
    auto role = placedRole(*read.node, entry->parentRoleName).role;
    if (std::string_view(role) == AXRole::tab) {
        add(std::string(AXAction::press));
    }
    if (isValueRole(role)) {
        add("AXIncrement");
        add("AXDecrement");
    }
    return {AXError::success, std::move(names)};
}

} // namespace tarvello::platform
