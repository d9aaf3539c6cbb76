#include "engine/syntax/syntax_tree.h"

namespace vantello::engine {

Node::~Node() {
    // Move the whole subtree into a flat list first; each node then dies with no children left,
    // so destruction never nests deeper than one level.
    std::vector<NodePtr> pending = std::move(children);
    while (!pending.empty()) {
        NodePtr node = std::move(pending.back());
        pending.pop_back();
        for (NodePtr& child : node->children) pending.push_back(std::move(child));
        node->children.clear();
    }
}

}  // namespace vantello::engine
