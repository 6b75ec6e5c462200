#include "platform/desktop/AXNames.h"
#include "platform/sim/SimulatedDesktop.h"

namespace tarvello::platform {

AXElement SimulatedDesktop::addElement(const AXElement& parent, const ElementSetup& setup) {
    auto parentToken = tokenOf(parent);
    SimulatedEffects effects;
    AXElement added;
    {
        std::lock_guard lock(world_->mutex);
        auto* node = world_->nodeLocked(parentToken);
        if (!node) {
            throw std::invalid_argument("the parent element is gone");
        }
        auto token = world_->addElementTreeLocked(node->processIdentifier, parentToken, setup);
        world_->notifyLocked(token, AXNotification::created, effects);
        added = world_->elementLocked(token);
    }
    world_->flush(std::move(effects));
    return added;
}

void SimulatedDesktop::removeElement(const AXElement& element) {
    auto token = tokenOf(element);
    SimulatedEffects effects;
    {
        std::lock_guard lock(world_->mutex);
        auto* node = world_->nodeLocked(token);
        if (!node || node->kind != SimulatedWorld::NodeKind::element) {
            throw std::invalid_argument("no such element");
        }
        world_->removeElementTreeLocked(token, effects);
    }
    world_->flush(std::move(effects));
}

void SimulatedDesktop::setDockTileStatusLabel(const AXElement& tile,
                                              std::optional<std::string> label) {
    auto token = tokenOf(tile);
    SimulatedEffects effects;
    {
        std::lock_guard lock(world_->mutex);
        auto* node = world_->nodeLocked(token);
        if (!node) {
            throw std::invalid_argument("the tile is gone");
        }
        if (label) {
            node->attributes[AXAttribute::statusLabel] = *label;
        } else {
            node->attributes.erase(std::string(AXAttribute::statusLabel));
        }
        world_->notifyLocked(token, AXNotification::valueChanged, effects);
    }
    world_->flush(std::move(effects));
}

} // namespace tarvello::platform
