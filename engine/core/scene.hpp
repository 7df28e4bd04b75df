#pragma once
// Scenes: named sets of root objects, the scene list, and loading by name or index.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/event_list.hpp"

namespace engine {

class GameObject;
class World;

class Scene {
public:
    Scene(std::string name, int buildIndex, bool persistent = false)
        : name_(std::move(name)), buildIndex_(buildIndex), persistent_(persistent) {}
    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] int buildIndex() const { return buildIndex_; }
    /// The scene of the objects that survive scene loads.
    [[nodiscard]] bool isPersistent() const { return persistent_; }
    [[nodiscard]] const std::vector<std::shared_ptr<GameObject>>& roots() const { return roots_; }

private:
    friend class World;
    friend class GameObject;
    friend class Transform;
    std::string name_;
    int buildIndex_;
    bool persistent_;
    std::vector<std::shared_ptr<GameObject>> roots_;
};

/// A background load: the switch happens when it is done.
class AsyncOperation {
public:
    [[nodiscard]] bool isDone() const { return done_; }
    [[nodiscard]] float progress() const { return done_ ? 1.f : progress_; }
    [[nodiscard]] const std::string& sceneName() const { return scene_; }

private:
    friend class SceneManager;
    std::string scene_;
    bool done_ = false;
    float progress_ = 0;
    int framesLeft_ = 1;
};

/// Builds the objects of a scene into the world; returns false and an error message when the
/// scene cannot be built (nothing of it is then kept).
using SceneBuilder = std::function<bool(World&, Scene&, std::string& error)>;
/// Tells, without touching the running world, whether a scene would build; false with the
/// message. Run before the old scenes are torn down, so a broken scene leaves them running.
using SceneCheck = std::function<bool(std::string& error)>;

class SceneManager {
public:
    explicit SceneManager(World& world) : world_(world) {}

    /// Makes a scene known by name (scene data or code). With a check, a switch to the scene
    /// while others run first asks it and, when it fails, keeps the current scenes (logged,
    /// onLoadFailed told).
    void registerScene(const std::string& name, SceneBuilder builder, SceneCheck check = {});
    [[nodiscard]] bool hasScene(std::string_view name) const;
    /// The scene list: index -> name (index 0 the start-up scene).
    void setSceneList(std::vector<std::string> names);
    [[nodiscard]] const std::vector<std::string>& sceneList() const { return list_; }
    [[nodiscard]] int indexOf(std::string_view name) const;

    /// Replaces every loaded scene at the end of the frame. False (and a log line) when unknown.
    bool loadScene(std::string_view name);
    bool loadScene(int index);
    /// Loads in the background; the switch happens at the end of the next frame, when isDone.
    std::shared_ptr<AsyncOperation> loadSceneAsync(int index);
    std::shared_ptr<AsyncOperation> loadSceneAsync(std::string_view name);
    /// Switches now (start-up, QA scripts, tests). False when unknown or when the builder fails.
    bool loadSceneNow(std::string_view name);

    [[nodiscard]] Scene* activeScene() const;
    [[nodiscard]] bool hasPendingLoad() const { return !pending_.empty(); }
    /// The message of the last scene that failed to build ("" if none).
    [[nodiscard]] const std::string& lastError() const { return lastError_; }

    /// Told after a scene was built and awake ran.
    EventList<Scene&> sceneLoaded;
    /// Told when a scene could not be built (name, message).
    std::function<void(const std::string&, const std::string&)> onLoadFailed;
    /// Told (name) whenever a requested switch does not happen, also for a name that is not
    /// known, so whatever covered the screen for it can uncover the scene that stays.
    EventList<const std::string&> sceneLoadFailed;

    /// Frame loop only: applies a requested switch at the end of the frame.
    void endOfFrame();

private:
    struct Entry {
        std::string name;
        SceneBuilder builder;
        SceneCheck check;
    };
    const Entry* findEntry(std::string_view name) const;
    bool switchTo(const Entry& e);
    void reportFailure(const std::string& name, const std::string& error);

    World& world_;
    std::vector<Entry> entries_;
    std::vector<std::string> list_;
    std::string pending_;
    std::vector<std::shared_ptr<AsyncOperation>> async_;
    std::string lastError_;
};

}  // namespace engine
