#pragma once
// Scene objects: name, tag, layer, activity, a transform, components and children.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/transform.hpp"

namespace engine {

class Scene;
class World;

class GameObject : public Object {
public:
    /// Use World::createObject; public only for make_shared.
    GameObject(World& world, std::string name);
    ~GameObject() override;
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    [[nodiscard]] const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    [[nodiscard]] const std::string& tag() const { return tag_; }
    void setTag(std::string t) { tag_ = std::move(t); }
    [[nodiscard]] bool compareTag(std::string_view t) const { return tag_ == t; }
    [[nodiscard]] int layer() const { return layer_; }
    void setLayer(int l) { layer_ = l; }

    [[nodiscard]] bool activeSelf() const { return activeSelf_; }
    /// Active itself and every parent, and not destroyed.
    [[nodiscard]] bool activeInHierarchy() const { return activeInHierarchy_ && !destroyRequested_; }
    /// Runs awake (first time), onEnable / onDisable across the subtree as activity changes.
    void setActive(bool active);

    [[nodiscard]] Transform& transform() const { return *transform_; }
    [[nodiscard]] World& world() const { return *world_; }
    [[nodiscard]] Scene* scene() const;
    [[nodiscard]] GameObject* parent() const { return parent_; }
    [[nodiscard]] const std::vector<std::shared_ptr<GameObject>>& children() const { return children_; }
    /// "/Root/Child/Leaf" from the scene root.
    [[nodiscard]] std::string path() const;
    [[nodiscard]] bool isDestroyRequested() const { return destroyRequested_; }

    /// Adds a component; on an active object its awake and onEnable run at once.
    template <typename T, typename... Args>
    T* addComponent(Args&&... args) {
        auto c = std::make_shared<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        attachComponent(std::move(c));
        return raw;
    }
    Component* attachComponent(std::shared_ptr<Component> c);
    /// Removes the component at the end of the frame (onDisable, onDestroy first).
    void removeComponent(Component* c);

    template <typename T>
    [[nodiscard]] T* getComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyRequested_) return t;
        return nullptr;
    }
    template <typename T>
    [[nodiscard]] std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyRequested_) out.push_back(t);
        return out;
    }
    /// This object first, then its descendants depth first; inactive ones only when asked.
    template <typename T>
    [[nodiscard]] T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* t = getComponent<T>()) return t;
        for (const auto& ch : children_)
            if (auto* t = ch->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <typename T>
    [[nodiscard]] std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collectInChildren<T>(out, includeInactive);
        return out;
    }
    template <typename T>
    [[nodiscard]] T* getComponentInParent() const {
        for (const GameObject* g = this; g; g = g->parent_)
            if (auto* t = g->getComponent<T>()) return t;
        return nullptr;
    }
    [[nodiscard]] const std::vector<std::shared_ptr<Component>>& components() const { return components_; }
    /// The components that take contact callbacks, in the order of components(); it only grows
    /// until the end of the frame, when destroyed components leave both lists.
    [[nodiscard]] const std::vector<Component*>& contactReceivers() const { return contactReceivers_; }

private:
    friend class Transform;
    friend class World;
    friend class Scene;
    template <typename T>
    void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyRequested_) out.push_back(t);
        for (const auto& ch : children_) ch->collectInChildren<T>(out, includeInactive);
    }
    void refreshActive(bool parentActive);

    // What every contact reads comes first, in the object's first cache line.
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyRequested_ = false;
    std::vector<Component*> contactReceivers_;
    World* world_;
    Scene* scene_ = nullptr;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    Transform* transform_ = nullptr;
    std::vector<std::shared_ptr<Component>> components_;
    GameObject* parent_ = nullptr;
    std::vector<std::shared_ptr<GameObject>> children_;
};

}  // namespace engine
