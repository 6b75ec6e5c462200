#include "launcher/commands/LauncherAXMenu.h"

#include <utility>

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

bool LauncherAXMenuNode::operator==(const LauncherAXMenuNode& other) const {
    std::vector<std::pair<const LauncherAXMenuNode*, const LauncherAXMenuNode*>> pending{
        {this, &other}};
    while (!pending.empty()) {
        auto [left, right] = pending.back();
        pending.pop_back();
        if (left->id != right->id || left->title != right->title ||
            left->menuPathDescription != right->menuPathDescription ||
            left->command != right->command || left->children.size() != right->children.size()) {
            return false;
        }
        for (std::size_t index = 0; index < left->children.size(); ++index) {
            pending.emplace_back(&left->children[index], &right->children[index]);
        }
    }
    return true;
}

} // namespace tarvello
