#include "launcher/commands/LauncherAXMenu.h"

namespace tarvello {

LauncherAXMenuNode::~LauncherAXMenuNode() {
    auto pending = std::move(children);
    while (!pending.empty()) {
        auto node = std::move(pending.back());
        pending.pop_back();
        for (auto& child : node.children) {
            pending.push_back(std::move(child));
        }
        node.children.clear();
    }
}

} // namespace tarvello
