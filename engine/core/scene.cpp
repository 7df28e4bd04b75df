/*
 * Keeps the named scene builders and swaps the running scene for another. loadScene and
 * loadSceneAsync only record a request; endOfFrame later picks one target and passes it to
 * switchTo, while loadSceneNow goes there directly. switchTo runs the optional check, tears down
 * the old scenes and builds the new one inside a world batch. Its failures go through
 * reportFailure.
 */
#include "engine/core/scene.hpp"

#include <algorithm>

#include "engine/base/log.hpp"
#include "engine/core/world.hpp"

namespace engine {

// Registering a known name replaces its builder and check in place, so names in entries_ stay
// unique.
void SceneManager::registerScene(const std::string& name, SceneBuilder builder, SceneCheck check) {
    for (auto& e : entries_)
        if (e.name == name) {
            e.builder = std::move(builder);
            e.check = std::move(check);
            return;
        }
    entries_.push_back({name, std::move(builder), std::move(check)});
}

bool SceneManager::hasScene(std::string_view name) const { return findEntry(name) != nullptr; }

// The position in this list is the scene's index. Names are not checked here; one without a
// registered builder is refused when it is loaded.
void SceneManager::setSceneList(std::vector<std::string> names) { list_ = std::move(names); }

int SceneManager::indexOf(std::string_view name) const {
    for (std::size_t i = 0; i < list_.size(); ++i)
        if (list_[i] == name) return static_cast<int>(i);
    return -1;
}

// The pointer goes into entries_, so it is valid only until another scene is registered.
const SceneManager::Entry* SceneManager::findEntry(std::string_view name) const {
    for (const auto& e : entries_)
        if (e.name == name) return &e;
    return nullptr;
}

// True means the request was accepted, not that the scene is loaded. A second call before the end
// of the frame overwrites the first.
bool SceneManager::loadScene(std::string_view name) {
    if (!findEntry(name)) {
        log::error("Scene \"", name, "\" is not in the scene list; load refused");
        sceneLoadFailed.invoke(std::string(name));
        return false;
    }
    pending_ = std::string(name);
    return true;
}

bool SceneManager::loadScene(int index) {
    if (index < 0 || index >= static_cast<int>(list_.size())) {
        log::error("Scene index ", index, " is not in the scene list; load refused");
        return false;
    }
    return loadScene(list_[static_cast<std::size_t>(index)]);
}

std::shared_ptr<AsyncOperation> SceneManager::loadSceneAsync(std::string_view name) {
    auto op = std::make_shared<AsyncOperation>();
    op->scene_ = std::string(name);
    if (!findEntry(name)) {
        log::error("Scene \"", name, "\" is not in the scene list; load refused");
        op->done_ = true;  // nothing will happen; waiting on it must not hang
        return op;
    }
    async_.push_back(op);
    return op;
}

std::shared_ptr<AsyncOperation> SceneManager::loadSceneAsync(int index) {
    if (index < 0 || index >= static_cast<int>(list_.size())) {
        log::error("Scene index ", index, " is not in the scene list; load refused");
        auto op = std::make_shared<AsyncOperation>();
        op->done_ = true;
        return op;
    }
    return loadSceneAsync(list_[static_cast<std::size_t>(index)]);
}

bool SceneManager::loadSceneNow(std::string_view name) {
    const Entry* e = findEntry(name);
    if (!e) {
        log::error("Scene \"", name, "\" is not in the scene list; load refused");
        return false;
    }
    // Drops an earlier loadScene request, which would otherwise replace this scene at the end of
    // the frame. Queued async loads stay queued.
    pending_.clear();
    return switchTo(*e);
}

Scene* SceneManager::activeScene() const {
    for (auto& s : world_.loaded_)
        if (s) return s.get();
    return nullptr;
}

void SceneManager::endOfFrame() {
    std::string target;
    std::shared_ptr<AsyncOperation> finished;
    if (!async_.empty()) {
        auto op = async_.front();
        // Only the front operation counts down; later ones wait their turn. The test reads the
        // value before the decrement: with framesLeft_ at 1, this call reports half progress and
        // the next one finishes.
        if (op->framesLeft_-- <= 0) {
            finished = op;
            async_.erase(async_.begin());
            target = op->scene_;
        } else {
            op->progress_ = 0.5f;
        }
    }
    // Emptied before the switch, so a loadScene call made while the new scene is being built is
    // kept for the next frame.
    if (!pending_.empty()) target = std::exchange(pending_, {});  // a direct load wins
    if (finished) finished->done_ = true;
    if (target.empty()) return;
    if (const Entry* e = findEntry(target)) switchTo(*e);
}

// The entry is not touched after the check has run; name and builder are copies, so the rest is
// unaffected if entries_ changes.
bool SceneManager::switchTo(const Entry& e) {
    const std::string name = e.name;  // the entry may move if a builder registers scenes
    SceneBuilder builder = e.builder;
    // The check keeps running scenes from being torn down for a broken one; with none running
    // (the launch) the build alone decides, and a failed build leaves nothing of itself.
    if (e.check && !world_.loaded_.empty()) {
        std::string error;
        bool ok = false;
        try {
            ok = e.check(error);
        } catch (const std::exception& ex) {
            error = ex.what();
        }
        if (!ok) {
            // Nothing was torn down yet: the player stays where they were.
            reportFailure(name, error.empty() ? "scene \"" + name + "\" could not be built" : error);
            return false;
        }
    }
    // The old scenes go completely before the new one is built.
    world_.clearLoadedScenes();
    auto scene = world_.makeScene(name, indexOf(name));
    Scene* raw = scene.get();
    // Added before the build, so activeScene() can already find it from inside the builder.
    world_.loaded_.push_back(std::move(scene));
    std::string error;
    // Closed by exactly one abortBatch or endBatch below; turning a builder's exception into a
    // failed result keeps that pairing.
    world_.beginBatch();
    bool ok = false;
    try {
        ok = builder(world_, *raw, error);
    } catch (const std::exception& ex) {
        error = ex.what();
    }
    if (!ok) {
        world_.abortBatch();
        world_.clearLoadedScenes();
        reportFailure(name, error.empty() ? "scene \"" + name + "\" could not be built" : error);
        return false;
    }
    world_.endBatch();
    lastError_.clear();
    world_.counters().count("scene:" + name);
    // Raised after the batch has ended, so listeners see the finished scene.
    sceneLoaded.invoke(*raw);
    return true;
}

void SceneManager::reportFailure(const std::string& name, const std::string& error) {
    // Stored before the callbacks run, so they can already read it. The event carries only the
    // name, while onLoadFailed also gets the text.
    lastError_ = error;
    log::error("Scene \"", name, "\" failed to load: ", lastError_);
    if (onLoadFailed) onLoadFailed(name, lastError_);
    sceneLoadFailed.invoke(name);
}

}  // namespace engine
