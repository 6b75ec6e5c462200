#pragma once

#include "launcher/commands/LauncherGlobalSidebarAction.h"

#include <string>
#include <variant>

namespace tarvello {

// Names a row apart from its display texts: a reload selects again the first row with the
// identity the selected row had.
struct LauncherSidebarRowIdentity {
    std::string kind;
    std::string value;

    bool operator==(const LauncherSidebarRowIdentity&) const = default;
};

// One row of the command sidebar.
class LauncherSidebarRow final {
public:
    struct SectionHeader {
        std::string title;
        bool operator==(const SectionHeader&) const = default;
    };
    using Payload = std::variant<SectionHeader, LauncherGlobalSidebarAction>;

    static LauncherSidebarRow sectionHeader(std::string title) {
        return {SectionHeader{std::move(title)}};
    }
    static LauncherSidebarRow globalAction(LauncherGlobalSidebarAction action) {
        return {std::move(action)};
    }

    const Payload& payload() const { return payload_; }
    const SectionHeader* sectionHeaderValue() const {
        return std::get_if<SectionHeader>(&payload_);
    }
    const LauncherGlobalSidebarAction* globalActionValue() const {
        return std::get_if<LauncherGlobalSidebarAction>(&payload_);
    }

    LauncherSidebarRowIdentity identity() const;
    bool isSelectable() const;
    // Exactly the section headers are the table's group rows.
    bool isGroupRow() const { return sectionHeaderValue() != nullptr; }

    bool operator==(const LauncherSidebarRow&) const = default;

private:
    LauncherSidebarRow(Payload payload) : payload_(std::move(payload)) {}

    Payload payload_;
};

} // namespace tarvello
