#pragma once
// Tag-keyed pools of inactive copies of template objects, made in one burst when the pool first
// runs. A copy is free exactly while it is not active in the scene: a caller activates what it
// takes and gives it back by deactivating it. A tag may grow up to a cap when allowed.
#include <map>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/registry.hpp"

class ObjectPooling : public engine::Behaviour {
public:
    struct Pool {
        std::string tag;                    ///< key the copies are handed out under
        engine::Ref<engine::GameObject> Prefab;  ///< what is copied
        int sinze = 0;                      ///< copies made when the pool first runs
    };

    /// Parent of every copy; empty = the scene root.
    engine::Ref<engine::Transform> objectParent;
    std::vector<Pool> pools;
    /// The tags in the order their pools were set up.
    std::vector<std::string> poolTags;
    /// Every copy of each tag, in creation order.
    std::map<std::string, std::vector<engine::Ref<engine::GameObject>>> poolDictionary;

    /// The first free (inactive in the scene) copy of the tag, still inactive; grows the tag by
    /// one when allowed and under the cap; none (and a log line for an unknown tag) otherwise.
    virtual engine::GameObject* GetObjPool(std::string tag);
    /// Deactivates every copy of every pool.
    virtual void DeactiveAll();
    /// Destroys every copy and empties poolDictionary (later requests log and give none).
    virtual void DestroyAll();
    /// A free copy of a tag drawn at random from poolTags.
    virtual engine::GameObject* GetAletoryObj();

    void start() override;

protected:
    /// The set-up: the copies of every pool, in list order.
    void SetUp();

private:
    friend void registerObjectPooling(engine::TypeRegistry&);
    engine::GameObject* makeCopy(const engine::GameObject& original);

    bool CanSpawnNews = false;
    int MaxSpawnersNews = 0;
    bool setUpDone_ = false;
};

template <>
struct engine::FieldTraits<ObjectPooling::Pool> {
    static constexpr bool supported = true;
    static std::string kind() { return "pool"; }
    static Json toJson(const ObjectPooling::Pool& p);
    static void fromJson(const Json& j, ObjectPooling::Pool& out, ReferenceResolver* r);
};

void registerObjectPooling(engine::TypeRegistry& registry);
