#pragma once
// The engine context: time, random source, settings, sequences, delayed calls, scenes, objects
// and the services of the higher floors. Tests make their own World.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/event_counters.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/random.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/time.hpp"
#include "engine/sequence/sequence.hpp"

namespace engine {

class SettingsStore;

/// A service of a higher floor (physics, tweens, rendering...) that the frame loop drives.
/// Each hook runs at its step of the frame (docs/ARCHITECTURE.md lists the order).
class Service {
public:
    virtual ~Service() = default;
    virtual void beginFrame() {}     // step 1, after input
    virtual void fixedStep() {}      // step 2, after the behaviours' fixedUpdate
    virtual void pointerPhase() {}   // step 3
    virtual void tweenPhase() {}     // step 6
    virtual void render() {}         // step 8
    virtual void endFrame() {}       // step 9, before destroyed objects are removed
    /// Told before an object tree is freed (scene teardown or destroy).
    virtual void objectDestroyed(GameObject&) {}
};

class World {
public:
    /// `settings` may be null: an in-memory store is made.
    explicit World(SettingsStore* settings = nullptr, std::uint64_t seed = 1);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    /// The world that components of the running game reach through engine::world().
    static World* current();
    void makeCurrent();

    [[nodiscard]] Time& time() { return time_; }
    [[nodiscard]] const Time& time() const { return time_; }
    [[nodiscard]] Random& random() { return random_; }
    [[nodiscard]] SettingsStore& settings() { return *settings_; }
    [[nodiscard]] SequenceScheduler& sequences() { return sequences_; }
    [[nodiscard]] SceneManager& scenes() { return scenes_; }
    /// How often things happened (sounds by tag, vibrations, scene loads, ...).
    [[nodiscard]] EventCounters& counters() { return counters_; }

    // ---- objects
    /// A new active object at the root of the active scene, or under `parent`.
    GameObject* createObject(std::string name, Transform* parent = nullptr);
    /// A copy of `original` (a template or a live object, in its current state) under `parent`;
    /// references inside the copied tree point into the copy, those outside are kept.
    GameObject* instantiate(const GameObject& original, Transform* parent = nullptr,
                            bool worldPositionStays = false);
    /// Deferred to the end of the frame; the object counts as inactive from the call on.
    void destroy(GameObject* object);
    void destroy(GameObject* object, float delay);
    void destroy(Component* component);
    /// Moves the object's root to the scene of the objects that survive scene loads.
    void dontDestroyOnLoad(GameObject* object);

    /// First active object with that name (or "A/B" path) over every loaded scene, surviving scene last.
    [[nodiscard]] GameObject* find(std::string_view nameOrPath) const;
    [[nodiscard]] GameObject* findWithTag(std::string_view tag) const;
    [[nodiscard]] std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
    template <typename T>
    [[nodiscard]] T* findObjectOfType(bool includeInactive = false) const {
        T* found = nullptr;
        forEachObject(includeInactive, [&](GameObject& g) {
            if (found) return false;
            found = g.getComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <typename T>
    [[nodiscard]] std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        forEachObject(includeInactive, [&](GameObject& g) {
            for (T* t : g.getComponents<T>()) out.push_back(t);
            return true;
        });
        return out;
    }
    /// Visits objects in scene order (surviving scene last), then depth first; stop by returning false.
    void forEachObject(bool includeInactive, const std::function<bool(GameObject&)>& fn) const;
    /// Loaded scenes in order; the surviving scene is last when it holds anything.
    [[nodiscard]] std::vector<Scene*> loadedScenes() const;
    [[nodiscard]] Scene* persistentScene() const { return persistent_.get(); }

    // ---- services
    template <typename T>
    T* service() const {
        auto it = services_.find(std::type_index(typeid(T)));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
    }
    /// Registers a service by type; a Service also joins the frame phases in registration order.
    template <typename T>
    T* setService(std::shared_ptr<T> s) {
        T* raw = s.get();
        services_[std::type_index(typeid(T))] = s;
        if constexpr (std::is_base_of_v<Service, T>) phaseServices_.push_back(raw);
        return raw;
    }
    [[nodiscard]] const std::vector<Service*>& phaseServices() const { return phaseServices_; }

    // ---- lifecycle batching (the scene loader creates a whole tree, then runs awake for all)
    void beginBatch() { ++batchDepth_; }
    void endBatch();
    [[nodiscard]] bool inBatch() const { return batchDepth_ > 0; }
    /// Drops the batch without waking anything (a scene that failed to build, validation).
    void abortBatch();

    // ---- frame steps, in the order the frame loop calls them
    void advanceTime(float realDt);
    void runFixedUpdate();
    void runStartAndUpdate();
    void runDelayedCalls();
    void runLateUpdate();
    /// Removes destroyed objects and applies a requested scene change.
    void runEndOfFrame();
    void sendApplicationPause(bool paused);

    /// Tears every scene down (surviving one included), as at the end of a run.
    void clear();

    // ---- used by Component
    struct Invoke {
        std::uint64_t owner;
        Ref<Component> component;
        std::string name;
        double due;
        float rate;  // <= 0: once
        std::function<void()> fn;
        std::uint64_t order;
    };
    void addInvoke(Invoke inv);
    void cancelInvokes(std::uint64_t owner, std::string_view name, bool all);
    [[nodiscard]] bool hasInvoke(std::uint64_t owner, std::string_view name) const;

    // ---- used by GameObject
    void componentAttached(Component& c);
    void activateComponent(Component& c);
    void deactivateComponent(Component& c);
    void stopOwned(GameObject& g);
    Scene& activeOrUntitledScene();
    /// Takes the object out of its parent's children or its scene's roots, for re-parenting.
    std::shared_ptr<GameObject> detachForReparent(GameObject& g) { return detach(g); }

private:
    friend class SceneManager;
    void flushDestroyed();
    void teardown(GameObject& g, bool disablePass);
    void freeObject(GameObject& g);
    void notifyDestroyed(GameObject& g);
    void removeRoot(GameObject& g);
    std::shared_ptr<GameObject> detach(GameObject& g);
    void runActivationOf(GameObject& g);
    std::unique_ptr<Scene> makeScene(const std::string& name, int index);
    void clearLoadedScenes();
    void compactFrameComponents();

    std::unique_ptr<SettingsStore> ownedSettings_;
    SettingsStore* settings_;
    Time time_;
    Random random_;
    SequenceScheduler sequences_;
    SceneManager scenes_;
    EventCounters counters_;
    std::vector<std::unique_ptr<Scene>> loaded_;
    std::unique_ptr<Scene> persistent_;
    std::vector<Component*> frameComponents_;
    std::vector<Ref<GameObject>> pendingDestroy_;
    std::vector<Ref<Component>> pendingComponentDestroy_;
    struct DelayedDestroy {
        Ref<GameObject> object;
        double due;
    };
    std::vector<DelayedDestroy> delayedDestroy_;
    std::vector<Invoke> invokes_;
    std::uint64_t invokeOrder_ = 0;
    int batchDepth_ = 0;
    std::vector<Ref<GameObject>> batchObjects_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> services_;
    std::vector<Service*> phaseServices_;
};

/// The current world (World::current()); only valid while one exists.
World& world();

}  // namespace engine
