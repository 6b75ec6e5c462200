#pragma once

#include "platform/core/ApplicationAppearance.h"

#include <mutex>
#include <string>
#include <vector>

namespace tarvello::platform {

// An application without a window toolkit: a system appearance the test sets and a list of
// named windows that remember what was set on them.
class InMemoryApplicationAppearance final : public ApplicationAppearance {
public:
    // One appearance set on the application ("application") or on a window (its name).
    struct Assignment {
        std::string target;
        std::optional<Appearance> appearance;
        bool operator==(const Assignment&) const = default;
    };

    explicit InMemoryApplicationAppearance(Appearance systemAppearance = Appearance::light);

    Appearance effectiveAppearance() const override;
    bool canProvide(Appearance appearance) const override;
    void setForcedAppearance(std::optional<Appearance> appearance) override;
    std::optional<Appearance> forcedAppearance() const override;

    // The system switched; posts the change when the effective appearance changes with it.
    void setSystemAppearance(Appearance appearance);
    void setProvidable(Appearance appearance, bool providable);
    // Appended to the end of the window list.
    void addWindow(std::string name);
    std::optional<Appearance> windowAppearance(const std::string& name) const;
    std::vector<Assignment> assignments() const;

private:
    struct Window {
        std::string name;
        std::optional<Appearance> appearance;
    };

    void postIfChanged(Appearance before);

    mutable std::mutex mutex_;
    Appearance system_;
    std::optional<Appearance> forced_;
    bool lightProvidable_ = true;
    bool darkProvidable_ = true;
    std::vector<Window> windows_;
    std::vector<Assignment> assignments_;
};

} // namespace tarvello::platform
