#pragma once
// Scenes and templates from JSON: objects with name, tag, layer, active flag, transform,
// components and children, or instances of templates with overrides. Every error names the file,
// the object path and the field; a scene with errors is refused whole.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/registry.hpp"

namespace engine {

class AtlasIndex;
class World;
class SceneManager;

struct LoadError {
    std::string file;
    std::string objectPath;
    std::string field;
    std::string message;
    /// "file: /Path: field: message"
    [[nodiscard]] std::string text() const;
};

class SceneLoader {
public:
    /// `dataDir` holds scenes/ and templates/.
    explicit SceneLoader(std::string dataDir);
    ~SceneLoader();
    SceneLoader(const SceneLoader&) = delete;
    SceneLoader& operator=(const SceneLoader&) = delete;

    /// Builds the objects of a scene file into the world (inside the world's creation batch).
    /// Returns false with every error found in `errors`.
    bool loadSceneFile(World& world, const std::string& sceneName, std::vector<LoadError>& errors);
    /// Same, from scene JSON held in memory; `shownFile` names it in errors. Templates still come
    /// from the data folder.
    bool loadSceneJson(World& world, const std::string& shownFile, const std::string& text,
                       std::vector<LoadError>& errors);
    /// Whether the scene file would build, found by a dry build into a scratch world; the
    /// errors (file, object path, field) joined into `error`. The current world is untouched.
    bool checkSceneFile(const std::string& sceneName, std::string& error);
    /// Builds a template as a new object tree under `parent` (or at the root).
    GameObject* instantiateTemplate(World& world, const std::string& templateName, Transform* parent,
                                    std::vector<LoadError>& errors);

    /// Reads data/scenes/index.json; registers each scene that has a file; keeps the others.
    /// Returns false (with errors) when the index is malformed.
    bool registerScenes(SceneManager& scenes, std::vector<LoadError>& errors);

    /// Loads every scene and template into scratch worlds and lists every error, sprites
    /// missing from the cooked atlas among them.
    std::vector<LoadError> validateAll();

    [[nodiscard]] const std::string& dataDir() const { return dataDir_; }

    /// Parsed scene and template files, kept while their text stays the same.
    struct ParsedFiles;

private:
    bool buildScene(World& world, const Json& scene, const std::string& shown, std::vector<LoadError>& errors);
    std::string dataDir_;
    std::unique_ptr<ParsedFiles> parsed_;
    const AtlasIndex* atlas_ = nullptr;  // while validating
};

/// The loader used by the game (data dir of the build), for code that instantiates templates.
SceneLoader& defaultSceneLoader();

}  // namespace engine
