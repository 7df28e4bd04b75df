/*
 * Manages an object's components and spreads activity through its subtree. activeSelf_ is the
 * object's own switch and activeInHierarchy_ the cached result of combining it with the parents;
 * setActive() changes the first, and refreshActive() updates the second and recurses. Callbacks
 * may alter the tree meanwhile, so the loops hold shared pointers and recheck state.
 */
#include "engine/core/game_object.hpp"

#include <algorithm>

#include "engine/core/scene.hpp"
#include "engine/core/world.hpp"

namespace engine {

GameObject::GameObject(World& world, std::string name) : world_(&world), name_(std::move(name)) {}

GameObject::~GameObject() {
    // Raw receiver pointers are dropped before the components they point at.
    children_.clear();
    contactReceivers_.clear();
    components_.clear();
}

Scene* GameObject::scene() const {
    // Only the root's scene_ is read.
    const GameObject* g = this;
    while (g->parent_) g = g->parent_;
    return g->scene_;
}

std::string GameObject::path() const {
    std::vector<const std::string*> names;
    for (const GameObject* g = this; g; g = g->parent_) names.push_back(&g->name_);
    std::string p;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        p += '/';
        p += **it;
    }
    return p;
}

Component* GameObject::attachComponent(std::shared_ptr<Component> c) {
    if (!c) return nullptr;
    Component* raw = c.get();
    raw->gameObject_ = this;
    components_.push_back(std::move(c));
    if (raw->receivesContacts()) contactReceivers_.push_back(raw);
    world_->componentAttached(*raw);
    return raw;
}

void GameObject::removeComponent(Component* c) {
    // The transform is refused because transform() dereferences transform_ unchecked.
    if (c && c->gameObject_ == this && c != transform_) world_->destroy(c);
}

void GameObject::setActive(bool active) {
    if (activeSelf_ == active || destroyRequested_) return;
    activeSelf_ = active;
    refreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void GameObject::refreshActive(bool parentActive) {
    const bool now = parentActive && activeSelf_;
    // Descendants depend only on this value, so an unchanged result ends the walk: a switched-off
    // child stays off when its parent comes on.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    // Keep the object alive while its own callbacks run (one may destroy it).
    auto self = std::static_pointer_cast<GameObject>(shared_from_this());
    if (now) {
        if (!world_->inBatch()) {
            // Indexing with a fresh size() tolerates callbacks that add components, which could
            // invalidate iterators.
            for (std::size_t i = 0; i < components_.size(); ++i) {
                if (!activeInHierarchy_) return;  // a callback switched us off again
                auto keep = components_[i];
                world_->activateComponent(*keep);
            }
        }
    } else {
        world_->stopOwned(*this);
        for (std::size_t i = 0; i < components_.size(); ++i) {
            auto keep = components_[i];
            world_->deactivateComponent(*keep);
        }
    }
    // Iterating a copy survives reparenting in callbacks; children that have moved away are
    // skipped.
    auto kids = children_;
    for (auto& ch : kids) {
        if (ch->parent_ != this) continue;
        ch->refreshActive(activeInHierarchy_);
    }
}

}  // namespace engine
