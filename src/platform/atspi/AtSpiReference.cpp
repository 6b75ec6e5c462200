#include "platform/atspi/AtSpiReference.h"

namespace tarvello::platform {

bool AtSpiReference::isNull() const {
    return bus.empty() || path.empty() || path == "/org/a11y/atspi/null";
}

std::optional<AtSpiReference> AtSpiReference::from(const DBusValue& value) {
    auto* fields = value.array();
    if (!fields || fields->size() != 2) {
        return std::nullopt;
    }
    auto bus = (*fields)[0].text();
    auto path = (*fields)[1].text();
    if (!bus || !path) {
        return std::nullopt;
    }
    AtSpiReference reference{*bus, *path};
    return reference.isNull() ? std::nullopt : std::optional(reference);
}

std::vector<AtSpiReference> atSpiReferencesIn(const DBusReply& reply) {
    std::vector<AtSpiReference> references;
    if (auto* entries = reply.values.empty() ? nullptr : reply.values.front().array()) {
        for (const auto& entry : *entries) {
            if (auto reference = AtSpiReference::from(entry)) {
                references.push_back(std::move(*reference));
            }
        }
    }
    return references;
}

} // namespace tarvello::platform
