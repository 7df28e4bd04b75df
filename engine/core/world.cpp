/*
 * Owns the object trees of the loaded scenes and of the persistent scene, and drives their
 * components through awake, start, the updates and destruction. Creation links an object into a
 * tree and wakes its components at once, or at the end of the outermost batch. Destruction first
 * marks and queues; the end of the frame then runs the callbacks and frees. Components that take
 * frame calls also sit in one flat list of raw pointers, where a freed one leaves a null until the
 * list is compacted, so the update loops can run by index while objects come and go.
 */
#include "engine/core/world.hpp"

#include <algorithm>
#include <unordered_map>

#include "engine/base/log.hpp"
#include "engine/base/slot_pool.hpp"
#include "engine/core/registry.hpp"
#include "engine/settings/settings_store.hpp"

namespace engine {
namespace {
World* gCurrent = nullptr;

// Lists a parent before its children. The pointers own nothing, so the tree must outlive the list.
void collectTree(GameObject& g, std::vector<GameObject*>& out) {
    out.push_back(&g);
    for (const auto& ch : g.children()) collectTree(*ch, out);
}
}  // namespace

World::World(SettingsStore* settings, std::uint64_t seed) : random_(seed), scenes_(*this) {
    // Without a store from the caller, the world owns one held in memory.
    if (!settings) {
        ownedSettings_ = SettingsStore::openInMemory();
        settings = ownedSettings_.get();
    }
    settings_ = settings;
    persistent_ = std::make_unique<Scene>("DontDestroyOnLoad", -1, true);
    // The first world becomes the current one; a later one must call makeCurrent.
    if (!gCurrent) gCurrent = this;
}

World::~World() {
    World* previous = gCurrent;
    gCurrent = this;  // components torn down below may still reach engine::world()
    clear();
    // Gives the place back to the world that had it; if that was this one, there is no current
    // world afterwards.
    gCurrent = previous == this ? nullptr : previous;
}

World* World::current() { return gCurrent; }
void World::makeCurrent() { gCurrent = this; }
// Needs a current world: the pointer is not checked.
World& world() { return *gCurrent; }

// ---------------------------------------------------------------- objects

Scene& World::activeOrUntitledScene() {
    // The first loaded scene is the active one. Objects made before any scene is loaded go into a
    // stand-alone "Untitled" scene with index -1.
    if (loaded_.empty()) loaded_.push_back(makeScene("Untitled", -1));
    return *loaded_.front();
}

std::unique_ptr<Scene> World::makeScene(const std::string& name, int index) {
    return std::make_unique<Scene>(name, index);
}

GameObject* World::createObject(std::string name, Transform* parent) {
    auto go = std::make_shared<GameObject>(*this, std::move(name));
    GameObject* raw = go.get();
    if (parent) {
        GameObject& p = parent->gameObject();
        // The object is linked and has its active state before the transform is attached, because
        // componentAttached reads that state.
        raw->parent_ = &p;
        raw->activeInHierarchy_ = p.activeInHierarchy_;
        // A child made under a parent that is about to go is marked too: searches skip it, and it
        // is freed with the parent's tree.
        raw->destroyRequested_ = p.destroyRequested_;
        p.children_.push_back(std::move(go));
    } else {
        Scene& s = activeOrUntitledScene();
        raw->scene_ = &s;
        raw->activeInHierarchy_ = true;
        s.roots_.push_back(std::move(go));
    }
    // Transforms come from a pool: those of objects made one after another are neighbours on a
    // few large pages, which is what a step over thousands of tweened transforms walks.
    raw->transform_ = static_cast<Transform*>(
        raw->attachComponent(std::allocate_shared<Transform>(SlotAllocator<Transform>())));
    if (parent) {
        // Both ends need the flag: without it the child would set world positions as if it were a
        // root, and the parent's moves would not reach it.
        raw->transform_->related_ = true;
        parent->related_ = true;
    }
    return raw;
}

// Copies the tree first, then points references between its members at the copies, and wakes the
// components last. An awake therefore sees a finished tree.
GameObject* World::instantiate(const GameObject& original, Transform* parent, bool worldPositionStays) {
    std::unordered_map<const Object*, Object*> map;
    GameObject* copy = nullptr;
    beginBatch();
    {
        RefRemapScope scope;
        std::function<GameObject*(const GameObject&, Transform*)> cloneTree =
            [&](const GameObject& src, Transform* under) -> GameObject* {
            GameObject* dst = createObject(src.name(), under);
            dst->tag_ = src.tag_;
            dst->layer_ = src.layer_;
            // Written directly, since the batch holds back the awake calls that a change of active
            // state would matter to.
            dst->activeSelf_ = src.activeSelf_;
            dst->activeInHierarchy_ = (under ? under->gameObject().activeInHierarchy_ : true) && src.activeSelf_;
            Transform& t = dst->transform();
            t.setLocalPosition(src.transform().localPosition());
            t.setLocalEulerAngles(src.transform().localEulerAngles());
            t.setLocalScale(src.transform().localScale());
            map[&src] = dst;
            map[&src.transform()] = &t;
            for (const auto& c : src.components_) {
                // createObject has already made the transform, and components about to be
                // destroyed are not copied.
                if (c.get() == src.transform_ || c->destroyRequested_) continue;
                auto clone = TypeRegistry::global().cloneComponent(*c);
                if (!clone) {
                    log::error("Cannot copy a component of \"", src.name(), "\": its type is not registered");
                    continue;
                }
                map[c.get()] = clone.get();
                dst->attachComponent(std::move(clone));
            }
            for (const auto& ch : src.children_)
                if (!ch->destroyRequested_) cloneTree(*ch, &t);
            return dst;
        };
        copy = cloneTree(original, parent);
        // The local pose copied above was relative to the original's parent. A copy without a
        // parent would land elsewhere, so its world position and rotation are set again; the scale
        // stays local.
        if (!parent && original.parent_ && worldPositionStays) {
            copy->transform().setPosition(original.transform().position());
            copy->transform().setRotation(original.transform().rotation());
        }
        for (RefBase* r : scope.recorded()) {
            // A reference to a copied object or component moves to its copy; one that leads out of
            // the tree finds no entry and keeps its target.
            auto it = map.find(r->rawObject());
            if (it != map.end()) r->assign(it->second);
        }
    }
    // After the reference scope has closed, so Refs made by an awake are not among those
    // redirected.
    endBatch();
    return copy;
}

namespace {
// An object about to go switches its colliders and bodies off at the next physics sync, which
// only looks at what it was told about.
void notifyWatcher(GameObject& g) {
    if (PoseWatcher* w = g.transform().poseWatcher()) w->poseChanged(g.transform());
}
}  // namespace

void World::destroy(GameObject* object) {
    // A second request for the same object does nothing.
    if (!object || object->destroyRequested_ || !object->alive()) return;
    std::vector<GameObject*> tree;
    collectTree(*object, tree);
    for (GameObject* g : tree) {
        // The whole tree is marked now, so searches skip it for the rest of the frame, but the
        // objects stay in place until flushDestroyed.
        g->destroyRequested_ = true;
        notifyWatcher(*g);
    }
    // Queuing the top object is enough, as its descendants go with it.
    pendingDestroy_.emplace_back(object);
}

void World::destroy(GameObject* object, float delay) {
    if (delay <= 0) {
        destroy(object);
        return;
    }
    // Counted in game time, so a time scale of 0 holds it back. With a delay of 2 at time 10, the
    // object goes at the first flush at 12 or later.
    if (object) delayedDestroy_.push_back({Ref<GameObject>(object), time_.timeAsDouble() + delay});
}

void World::destroy(Component* component) {
    if (!component || component->destroyRequested_ || !component->alive()) return;
    // An object can't be without its transform, so destroying that destroys the object.
    if (component->gameObjectPtr() && component == &component->gameObject().transform()) {
        destroy(&component->gameObject());
        return;
    }
    component->destroyRequested_ = true;
    if (component->gameObjectPtr()) notifyWatcher(component->gameObject());
    pendingComponentDestroy_.emplace_back(component);
}

void World::dontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    GameObject* root = object;
    while (root->parent_) root = root->parent_;
    if (root->scene_ == persistent_.get()) return;
    // Keeps the tree alive between the two lists.
    auto holder = detach(*root);
    root->scene_ = persistent_.get();
    persistent_->roots_.push_back(std::move(holder));
}

// Takes the object out of its owner's list and hands over that ownership: dropping the result may
// free it. parent_ and scene_ are left as they were, for the caller to set. Empty when the object
// is not in the list.
std::shared_ptr<GameObject> World::detach(GameObject& g) {
    auto& list = g.parent_ ? g.parent_->children_ : g.scene_->roots_;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == &g) {
            auto holder = std::move(*it);
            list.erase(it);
            return holder;
        }
    }
    return {};
}

std::vector<Scene*> World::loadedScenes() const {
    std::vector<Scene*> out;
    for (const auto& s : loaded_) out.push_back(s.get());
    // Last, so searches meet the objects of ordinary scenes first.
    if (!persistent_->roots_.empty()) out.push_back(persistent_.get());
    return out;
}

// Visits parents before children until fn returns false, which ends the whole walk. An object that
// is skipped takes its subtree with it.
void World::forEachObject(bool includeInactive, const std::function<bool(GameObject&)>& fn) const {
    std::function<bool(GameObject&)> walk = [&](GameObject& g) {
        if (g.destroyRequested_) return true;
        if (!includeInactive && !g.activeInHierarchy()) return true;
        if (!fn(g)) return false;
        // A copy, so fn may add, move or remove children; it also keeps them alive during the
        // walk. Children added to this list meanwhile are not visited.
        auto kids = g.children_;
        for (auto& ch : kids)
            if (!walk(*ch)) return false;
        return true;
    };
    for (Scene* s : loadedScenes()) {
        auto roots = s->roots_;
        for (auto& r : roots)
            if (!walk(*r)) return;
    }
}

// The first name may match at any depth, unless a leading '/' limits it to roots. "/Hud/Score"
// looks for a root "Hud" and then "Score" below it.
GameObject* World::find(std::string_view nameOrPath) const {
    const bool rooted = !nameOrPath.empty() && nameOrPath.front() == '/';
    if (rooted) nameOrPath.remove_prefix(1);
    const auto slash = nameOrPath.find('/');
    const std::string_view first = nameOrPath.substr(0, slash);
    const std::string_view rest = slash == std::string_view::npos ? std::string_view{} : nameOrPath.substr(slash + 1);
    GameObject* found = nullptr;
    forEachObject(false, [&](GameObject& g) {
        if (rooted && g.parent_) return true;
        if (g.name() != first) return true;
        if (rest.empty()) {
            found = &g;
            return false;
        }
        Transform* t = g.transform().find(rest);
        // Transform::find also returns inactive objects, which this search leaves out. After a
        // miss the walk goes on to the next object with the first name.
        if (t && t->gameObject().activeInHierarchy()) {
            found = &t->gameObject();
            return false;
        }
        return true;
    });
    return found;
}

GameObject* World::findWithTag(std::string_view tag) const {
    GameObject* found = nullptr;
    forEachObject(false, [&](GameObject& g) {
        if (g.tag() == tag) found = &g;
        // Stops at the first match in walk order.
        return found == nullptr;
    });
    return found;
}

std::vector<GameObject*> World::findAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    forEachObject(false, [&](GameObject& g) {
        if (g.tag() == tag) out.push_back(&g);
        return true;
    });
    return out;
}

// ---------------------------------------------------------------- lifecycle

void World::componentAttached(Component& c) {
    if (c.receivesFrameCalls()) {
        // The component remembers its place in the list, so it can be taken out later without a
        // search.
        c.frameSlot_ = frameComponents_.size();
        frameComponents_.push_back(&c);
    }
    if (inBatch()) {
        // Noted once per component, so an object can appear several times; the flags in
        // activateComponent keep the repeats from calling twice.
        batchObjects_.emplace_back(&c.gameObject());
        return;
    }
    if (c.gameObject().activeInHierarchy()) activateComponent(c);
}

void World::activateComponent(Component& c) {
    if (c.destroyRequested_) return;
    if (!c.awoken_) {
        // Set before the call, so that an awake that leads back here does not run again. awake
        // also runs for a disabled component; onEnable does not.
        c.awoken_ = true;
        c.awake();
    }
    // Checked after awake, which may have disabled the component or its object.
    if (c.enabled_ && !c.enableCalled_ && c.isActiveAndEnabled()) {
        c.enableCalled_ = true;
        c.onEnable();
    }
}

void World::deactivateComponent(Component& c) {
    // Pairs the calls: no onDisable without an onEnable before it.
    if (!c.enableCalled_) return;
    c.enableCalled_ = false;
    c.onDisable();
}

void World::stopOwned(GameObject& g) {
    for (const auto& c : g.components_) {
        sequences_.stopAll(c->instanceId());
        cancelInvokes(c->instanceId(), {}, true);
    }
}

void World::endBatch() {
    // Batches nest, and the outermost end does the waking. An end without an open batch does
    // nothing.
    if (batchDepth_ == 0 || --batchDepth_ > 0) return;
    // Moved out first, because an awake may open a batch of its own and fill the list again.
    auto objects = std::move(batchObjects_);
    batchObjects_.clear();
    for (auto& ref : objects) {
        GameObject* g = ref.get();
        if (!g || !g->activeInHierarchy()) continue;
        // By index and with the size read anew, since an awake may attach further components. The
        // shared pointer keeps the current one alive during its calls.
        for (std::size_t i = 0; i < g->components_.size(); ++i) {
            if (!g->activeInHierarchy()) break;
            auto keep = g->components_[i];
            activateComponent(*keep);
        }
    }
}

void World::abortBatch() {
    // Drops the noted objects without waking them. Ends still due from outer batches then find
    // depth 0 and return.
    batchDepth_ = 0;
    batchObjects_.clear();
}

// ---------------------------------------------------------------- destruction

void World::notifyDestroyed(GameObject& g) {
    // Called with the top object of a tree, after its onDestroy calls and before freeObject, while
    // the objects still count as alive.
    for (Service* s : phaseServices_) s->objectDestroyed(g);
}

// Marks the tree dead and removes it from the frame list; the memory goes with the last owner.
void World::freeObject(GameObject& g) {
    std::vector<GameObject*> tree;
    collectTree(g, tree);
    for (GameObject* o : tree) {
        for (auto& c : o->components_) {
            c->markDead();
            // Nulled, not erased: an update loop may be running over the list by index, and
            // erasing would shift the components after it.
            if (c->frameSlot_ < frameComponents_.size() && frameComponents_[c->frameSlot_] == c.get())
                frameComponents_[c->frameSlot_] = nullptr;
            c->frameSlot_ = static_cast<std::size_t>(-1);
        }
        o->markDead();
    }
}

// Called twice for a tree, first with disablePass true, so that its onDisable calls come before
// the first onDestroy.
void World::teardown(GameObject& root, bool disablePass) {
    std::vector<GameObject*> tree;
    collectTree(root, tree);
    for (GameObject* o : tree) {
        if (disablePass) {
            stopOwned(*o);
            for (std::size_t i = 0; i < o->components_.size(); ++i) {
                auto keep = o->components_[i];
                deactivateComponent(*keep);
            }
        } else {
            for (std::size_t i = 0; i < o->components_.size(); ++i) {
                auto keep = o->components_[i];
                // A component that was not awoken gets no onDestroy.
                if (keep->awoken_ && keep->alive_) keep->onDestroy();
            }
            stopOwned(*o);  // an onDestroy may have started something
        }
    }
}

void World::flushDestroyed() {
    const double now = time_.timeAsDouble();
    // Delayed requests that are due join the queue first and so are carried out in this same
    // flush.
    for (auto it = delayedDestroy_.begin(); it != delayedDestroy_.end();) {
        if (it->due <= now) {
            destroy(it->object.get());
            it = delayedDestroy_.erase(it);
        } else {
            ++it;
        }
    }
    // An onDestroy may request more destruction, so rounds go on until both queues are empty. The
    // limit of 64 stops callbacks that keep feeding them; what is left waits for the next flush.
    for (int guard = 0; guard < 64 && (!pendingDestroy_.empty() || !pendingComponentDestroy_.empty()); ++guard) {
        auto comps = std::move(pendingComponentDestroy_);
        pendingComponentDestroy_.clear();
        for (auto& ref : comps) {
            Component* c = ref.get();
            if (!c) continue;
            GameObject& g = c->gameObject();
            sequences_.stopAll(c->instanceId());
            cancelInvokes(c->instanceId(), {}, true);
            deactivateComponent(*c);
            if (c->awoken_) c->onDestroy();
            c->markDead();
            if (c->frameSlot_ < frameComponents_.size() && frameComponents_[c->frameSlot_] == c)
                frameComponents_[c->frameSlot_] = nullptr;
            // These are raw pointers, so the component must leave them before the list below gives
            // up its ownership.
            std::erase(g.contactReceivers_, c);
            auto& list = g.components_;
            list.erase(std::remove_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; }),
                       list.end());
        }
        auto objects = std::move(pendingDestroy_);
        pendingDestroy_.clear();
        for (auto& ref : objects) {
            GameObject* g = ref.get();
            // Already freed, for example a child queued separately whose parent went earlier in
            // this loop.
            if (!g) continue;
            teardown(*g, true);
            teardown(*g, false);
            notifyDestroyed(*g);
            freeObject(*g);
            auto holder = detach(*g);  // freed here
        }
    }
}

// Works over the loaded scenes together, inactive objects included, and leaves the persistent
// scene alone.
void World::clearLoadedScenes() {
    std::vector<GameObject*> all;
    for (auto& s : loaded_)
        for (auto& r : s->roots_) collectTree(*r, all);
    // Every object's onDisable, then every object's onDestroy, then everything is freed.
    for (GameObject* g : all) {
        stopOwned(*g);
        for (std::size_t i = 0; i < g->components_.size(); ++i) {
            auto keep = g->components_[i];
            deactivateComponent(*keep);
        }
    }
    for (GameObject* g : all) {
        for (std::size_t i = 0; i < g->components_.size(); ++i) {
            auto keep = g->components_[i];
            if (keep->awoken_) keep->onDestroy();
        }
        stopOwned(*g);
    }
    for (auto& s : loaded_)
        for (auto& r : s->roots_) {
            notifyDestroyed(*r);
            freeObject(*r);
        }
    // loaded_ is emptied before the scenes are freed, so a destructor that asks for the loaded
    // scenes does not meet half-freed ones.
    auto scenes = std::move(loaded_);
    loaded_.clear();
    scenes.clear();
    compactFrameComponents();
}

void World::clear() {
    clearLoadedScenes();
    // The copied list holds the objects while their callbacks may change the scene's own list.
    auto roots = persistent_->roots_;
    for (auto& r : roots) {
        teardown(*r, true);
        teardown(*r, false);
        notifyDestroyed(*r);
        freeObject(*r);
    }
    persistent_->roots_.clear();
    roots.clear();
    // Requests still waiting are dropped, since their objects are gone.
    pendingDestroy_.clear();
    pendingComponentDestroy_.clear();
    delayedDestroy_.clear();
    invokes_.clear();
    compactFrameComponents();
}

// Closes the gaps and keeps the order: A, null, B becomes A, B, and B's slot goes from 2 to 1. The
// update loops keep a size taken at their start, so this must not run inside one of them.
void World::compactFrameComponents() {
    std::size_t w = 0;
    for (std::size_t r = 0; r < frameComponents_.size(); ++r) {
        Component* c = frameComponents_[r];
        if (!c) continue;
        c->frameSlot_ = w;
        frameComponents_[w++] = c;
    }
    frameComponents_.resize(w);
}

// ---------------------------------------------------------------- frame steps

void World::advanceTime(float realDt) {
    // The clocks move first, so that sequences get this frame's times.
    time_.advanceFrame(realDt);
    sequences_.beginFrame(static_cast<std::uint64_t>(time_.frameCount()));
    sequences_.setClock(time_.timeAsDouble(), time_.realtimeAsDouble());
}

void World::runFixedUpdate() {
    // Components attached during the loop lie beyond n and wait for the next pass.
    const std::size_t n = frameComponents_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = frameComponents_[i];
        // fixedUpdate needs start to have run, so a new component gets its first one after its
        // first runStartAndUpdate.
        if (c && c->started_ && c->isActiveAndEnabled()) c->fixedUpdate();
    }
}

void World::runStartAndUpdate() {
    const std::size_t n = frameComponents_.size();
    // A loop of its own, so these start calls come before the first update of the frame. A
    // component that is inactive now is started in a later frame, once it is active.
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = frameComponents_[i];
        if (c && !c->started_ && c->awoken_ && c->isActiveAndEnabled()) {
            c->started_ = true;
            c->start();
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = frameComponents_[i];
        if (c && c->started_ && c->isActiveAndEnabled()) c->update();
    }
}

void World::runLateUpdate() {
    const std::size_t n = frameComponents_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = frameComponents_[i];
        // One attached during this frame's update is within n here, but has not started and is
        // passed over.
        if (c && c->started_ && c->isActiveAndEnabled()) c->lateUpdate();
    }
}

void World::addInvoke(Invoke inv) {
    // The number grows with each call, which makes it both the tie-break for equal times and the
    // key by which runDelayedCalls finds the entry again.
    inv.order = ++invokeOrder_;
    invokes_.push_back(std::move(inv));
}

void World::cancelInvokes(std::uint64_t owner, std::string_view name, bool all) {
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(),
                                  [&](const Invoke& i) { return i.owner == owner && (all || i.name == name); }),
                   invokes_.end());
}

bool World::hasInvoke(std::uint64_t owner, std::string_view name) const {
    return std::any_of(invokes_.begin(), invokes_.end(),
                       [&](const Invoke& i) { return i.owner == owner && (name.empty() || i.name == name); });
}

void World::runDelayedCalls() {
    const double now = time_.timeAsDouble();
    // Calls may add or cancel entries, so the due ones are noted by time and number and looked up
    // again before each runs.
    std::vector<std::pair<double, std::uint64_t>> due;
    for (const auto& i : invokes_)
        if (i.due <= now + 1e-9) due.emplace_back(i.due, i.order);
    std::sort(due.begin(), due.end());
    for (const auto& [when, order] : due) {
        auto it = std::find_if(invokes_.begin(), invokes_.end(), [o = order](const Invoke& i) { return i.order == o; });
        if (it == invokes_.end()) continue;  // cancelled by an earlier call
        std::function<void()> fn = it->fn;
        Component* c = it->component.get();
        if (it->rate > 0) {
            // Counted from the due time, not from now, so a late frame causes no drift. Due at 1.0
            // with rate 0.5, a pass at 1.7 calls once and leaves 1.5, which is due again in the
            // next pass.
            it->due += it->rate;
        } else {
            invokes_.erase(it);
        }
        // On an inactive object the call is skipped but still used up: a single one is gone, a
        // repeating one has moved on. A disabled component still gets its calls.
        if (c && c->gameObject().activeInHierarchy() && fn) fn();
    }
    sequences_.setClock(time_.timeAsDouble(), time_.realtimeAsDouble());
    sequences_.resume(SequencePhase::Update);
}

void World::runEndOfFrame() {
    // Sequences come first, so what they destroy goes in this frame's flush. The scene switch
    // follows the flush, and compacting comes last, when the update loops are over.
    sequences_.resume(SequencePhase::EndOfFrame);
    flushDestroyed();
    scenes_.endOfFrame();
    compactFrameComponents();
}

void World::sendApplicationPause(bool paused) {
    forEachObject(false, [&](GameObject& g) {
        // By index, with the component held, because a handler may change the object's component
        // list.
        for (std::size_t i = 0; i < g.components_.size(); ++i) {
            auto keep = g.components_[i];
            if (keep->isActiveAndEnabled()) keep->onApplicationPause(paused);
        }
        return true;
    });
}

}  // namespace engine
