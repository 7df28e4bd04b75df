/*
 * Turns JSON scene and template files into objects and components in a World. A load runs in two
 * passes: a Build first creates the whole object tree and queues each component's JSON, then
 * applyPending sets the fields, so a reference can name an object that comes later in the file.
 * Problems are appended to a shared error list and the build goes on, so one run can report many;
 * success means the list did not grow. SceneLoader keeps parsed files between loads, while
 * validation and the scene check do the same build in a scratch World and abort its batch.
 */
#include "engine/scene/scene_loader.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "engine/assets/atlas_index.hpp"
#include "engine/base/log.hpp"
#include "engine/core/world.hpp"

namespace engine {
namespace fs = std::filesystem;

// Joins the parts with ": " and leaves out an empty path or field, as in "scenes/park.json: /Gate:
// layer: expected a layer number 0..31".
std::string LoadError::text() const {
    std::string s = file;
    if (!objectPath.empty()) s += ": " + objectPath;
    if (!field.empty()) s += ": " + field;
    return s + ": " + message;
}

namespace {

/// Names of the .json files of a folder, sorted, so reports come in the same order every run.
std::vector<std::string> jsonFilesIn(const fs::path& dir) {
    std::vector<std::string> names;
    // With an error code given, a folder that cannot be opened yields an end iterator instead of
    // an exception, so the result is an empty list.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec))
        if (entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

// N is deduced from the array, so a name can be added to a caller's list without keeping a count
// in step.
template <std::size_t N>
bool isOneOf(const std::string& key, const char* const (&names)[N]) {
    for (const char* n : names)
        if (key == n) return true;
    return false;
}

// Names are joined into file paths, so separators and ".." are refused to keep the lookup inside
// its own folder. The test for ".." is a plain search: "a..b" is refused as well, and so is an
// empty name.
bool plainName(const std::string& n) {
    return !n.empty() && n.find('/') == std::string::npos && n.find('\\') == std::string::npos &&
           n.find("..") == std::string::npos;
}

/// Deeper JSON than any scene needs is refused before anything recurses over it.
constexpr int kMaxJsonDepth = 256;

/// Line and column of a byte offset, for messages.
std::string positionOf(const std::string& text, std::size_t byte) {
    std::size_t line = 1, col = 1;
    // An offset past the end stops at the end of the text.
    for (std::size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return "line " + std::to_string(line) + " column " + std::to_string(col);
}

/// Where the text first nests deeper than kMaxJsonDepth (brackets outside strings), or npos.
std::size_t tooDeepAt(const std::string& text) {
    // A flat scan instead of recursion, so the check itself cannot run out of stack on the input
    // it is there to refuse.
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string and brackets after it are not counted.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // 256 open brackets pass; the 257th is the position returned.
            if (++depth > kMaxJsonDepth) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::string::npos;
}

/// Parses JSON text; a parse error reports the line and column. Keys given twice in one object
/// are errors too: the parser would silently keep the last.
std::unique_ptr<Json> parseJson(const std::string& text, const std::string& shown, std::vector<LoadError>& errors) {
    if (const std::size_t at = tooDeepAt(text); at != std::string::npos) {
        errors.push_back({shown, "", "",
                          "JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels at " + positionOf(text, at)});
        return nullptr;
    }
    // Used as a stack: the last entry belongs to the innermost open object, so the same key in a
    // parent and its child is no duplicate.
    std::vector<std::vector<std::string>> keys;  // keys seen in each open object
    std::vector<std::string> duplicates;
    // The parser calls this while it reads. Duplicates are collected here and turned into errors
    // after the parse, when the text is known to be well formed.
    auto watch = [&](int, Json::parse_event_t event, Json& parsed) {
        switch (event) {
            case Json::parse_event_t::object_start: keys.emplace_back(); break;
            case Json::parse_event_t::object_end:
                if (!keys.empty()) keys.pop_back();
                break;
            case Json::parse_event_t::key:
                // At a key event the parser hands over the key itself as a string value, not the
                // value that follows it.
                if (!keys.empty() && parsed.is_string()) {
                    auto& seen = keys.back();
                    const std::string& k = parsed.get_ref<const std::string&>();
                    if (std::find(seen.begin(), seen.end(), k) != seen.end())
                        duplicates.push_back(k);
                    else
                        seen.push_back(k);
                }
                break;
            default: break;
        }
        // True tells the parser to keep the value; false would drop it from the document.
        return true;
    };
    try {
        auto doc = std::make_unique<Json>(Json::parse(text, watch));
        for (const std::string& k : duplicates)
            errors.push_back({shown, "", k, "key \"" + k + "\" appears twice in one object"});
        // Every duplicate is reported before the document is refused, so they can be mended in one
        // go.
        if (!duplicates.empty()) return nullptr;
        return doc;
    } catch (const Json::parse_error& e) {
        // The parser counts bytes from 1 and uses 0 for an unknown place, while positionOf wants
        // an offset from 0: byte 5 becomes offset 4, and 0 stays 0 instead of wrapping round.
        errors.push_back({shown, "", "", "malformed JSON at " + positionOf(text, e.byte ? e.byte - 1 : 0)});
        return nullptr;
    } catch (const Json::exception& e) {
        // A number too large for a double, and the like: no position, but no crash either.
        errors.push_back({shown, "", "", std::string("malformed JSON: ") + e.what()});
        return nullptr;
    }
}

/// Reads a file's text; nullopt (and the error) when it cannot be opened.
std::optional<std::string> readText(const fs::path& path, const std::string& shown, std::vector<LoadError>& errors) {
    // Binary mode keeps the bytes as they are on disk, so the parser's byte offsets match the file
    // on platforms that would translate line ends.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        errors.push_back({shown, "", "", "cannot open the file"});
        return std::nullopt;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return std::move(ss).str();
}

/// Reads and parses a JSON file.
std::unique_ptr<Json> readJson(const fs::path& path, const std::string& shown, std::vector<LoadError>& errors) {
    auto text = readText(path, shown, errors);
    // Null has its reason in `errors` already, whether the read or the parse failed.
    return text ? parseJson(*text, shown, errors) : nullptr;
}

}  // namespace

// A template is read for each of its instances, and a scene file by the check before a switch
// and again by the build: each text is parsed once. A file is still read every time, so an
// edited one is parsed afresh; a file that does not parse is never kept. Templates stay (the
// whole folder is a few hundred KB); of the scenes only the last one read, so a long session
// does not come to hold every scene it visited.
struct SceneLoader::ParsedFiles {
    struct File {
        // The exact text `doc` was parsed from; comparing it with a fresh read is what detects an
        // edit, with no reliance on file times.
        std::string text;
        // Shared, because a running build may still point into a document after the cache has
        // dropped or replaced it.
        std::shared_ptr<const Json> doc;
    };
    std::map<fs::path, File> templates;
    std::map<fs::path, File> lastScene;  // at most one

    // Returns the parsed document or null with an error added. `shown` is used in messages alone;
    // the lookup goes by `path`.
    std::shared_ptr<const Json> read(const fs::path& path, const std::string& shown, std::vector<LoadError>& errors,
                                     bool scene) {
        std::map<fs::path, File>& files = scene ? lastScene : templates;
        auto text = readText(path, shown, errors);
        auto it = files.find(path);
        // A hit adds no errors, since a document enters the cache after a clean parse and in no
        // other way.
        if (text && it != files.end() && it->second.text == *text) return it->second.doc;
        // The old entry goes before the new text is parsed, so a failed read or parse leaves
        // nothing stale behind. For scenes the whole map is emptied, which keeps it at one entry.
        if (scene) {
            files.clear();
        } else if (it != files.end()) {
            files.erase(it);
        }
        if (!text) return nullptr;
        std::shared_ptr<const Json> doc = parseJson(*text, shown, errors);
        // The text is moved into the cache after parseJson has finished with it; moving it earlier
        // would hand the parser an empty string.
        if (doc) files.emplace(path, File{std::move(*text), doc});
        return doc;
    }
};

namespace {

// A component's JSON waiting for the second pass. One component can have several entries: its own
// from the template, then one for each override aimed at it.
struct Pending {
    Component* component;
    const TypeInfo* type;
    // Borrowed from a parsed document, which has to live until applyPending is done: Build::docs
    // holds the templates, and the caller of buildScene holds the scene.
    const Json* data;
    // File and path serve the error messages. For an override they name the instance that wrote
    // it, not the template that declared the component.
    std::string file;
    std::string path;
    /// The key that named the component's type ("type", or "component" for a type with a field
    /// called "type"); empty for overrides, where every key is a field.
    std::string typeKey;
};

/// A value for an error message: small ones as they are, big ones by their kind and size.
std::string shortDump(const Json& j) {
    // The element count is tested first, so a long list is not turned into text just to measure
    // it. [1,2,3] is shown as it is, while five numbers become "a list of 5".
    if (j.is_array()) return j.size() <= 4 && j.dump().size() <= 80 ? j.dump() : "a list of " + std::to_string(j.size());
    if (j.is_object()) return j.size() <= 4 && j.dump().size() <= 80 ? j.dump() : "an object of " + std::to_string(j.size()) + " fields";
    std::string d = j.dump();
    // 77 bytes and three dots make 80, the same limit as above.
    return d.size() <= 80 ? d : d.substr(0, 77) + "...";
}

// Declared early because LocalResolver keeps a reference to it; resolve() is defined below Build,
// where its members are known.
class Build;
// A value of the wrong type gives the fallback without an error. Callers that care check the type
// again and report it, so that a path for the message exists first.
std::string stringOr(const Json& j, const char* key, const std::string& fallback) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : fallback;
}

// Looks up the reference strings found in component fields. "@template:Name" means a hidden
// original, "@/Root/child" starts at the roots of this load, and other text is a path from the
// component's own object; "#Type" at the end picks a component there.
class LocalResolver : public ReferenceResolver {
public:
    LocalResolver(Build& b, GameObject* self) : build_(b), self_(self) {}
    Object* resolve(std::string_view ref, std::string_view type, std::string& error) override;

private:
    Build& build_;
    // Start of relative paths: the object that owns the component whose fields are being set.
    GameObject* self_;
};

// The state of a single load; its limits, roots and template originals are not shared with another
// load. Set `parsed` before building, call buildObject for each top object, then applyPending
// once.
class Build {
public:
    Build(World& w, std::string dataDir, std::vector<LoadError>& errors)
        : world(w), dataDir(std::move(dataDir)), errors(errors) {}

    World& world;
    std::string dataDir;
    std::vector<LoadError>& errors;
    // In creation order, which matters: a template's own entries come before the overrides of its
    // instance, and those before the overrides of an outer instance, so the outermost value is set
    // last and stays.
    std::vector<Pending> pending;
    // Names of the templates being built at this moment, outermost first; finding a name here
    // again means a cycle.
    std::vector<std::string> templateStack;
    // Objects made without a parent, searched for "@/Name" references. Their names are read at
    // lookup time, so an instance is found by its new name, not by its template's.
    std::vector<GameObject*> roots;
    // Keeps the templates' documents alive while `pending` points into them, even if the cache
    // lets go of them.
    std::vector<std::shared_ptr<const Json>> docs;
    SceneLoader::ParsedFiles* parsed = nullptr;
    // A null entry means the template was tried and failed, or is being built right now.
    std::map<std::string, GameObject*> templateHolders;
    // Parent of the template originals, made on the first "@template:" reference. It is not added
    // to `roots`, so scene paths do not reach it.
    GameObject* hiddenRoot = nullptr;
    /// Set while validating: "sprite" fields must name a sprite of the cooked atlas.
    const AtlasIndex* atlas = nullptr;

    void error(const std::string& file, const std::string& path, const std::string& field, const std::string& msg) {
        errors.push_back({file, path, field, msg});
    }

    // The result is borrowed and stays valid as long as this Build. `file` and `path` say who
    // asked, for the messages; `templateFile` receives the name to show for errors inside the
    // template.
    const Json* loadTemplate(const std::string& name, const std::string& file, const std::string& path,
                             std::string& templateFile) {
        if (!plainName(name)) {
            error(file, path, "template", "\"" + name + "\" is not a plain template name");
            return nullptr;
        }
        templateFile = "templates/" + name + ".json";
        const fs::path full = fs::path(dataDir) / "templates" / (name + ".json");
        std::error_code ec;
        if (!fs::is_regular_file(full, ec)) {
            // Said where the template is asked for; errors inside it name its own file.
            error(file, path, "template", "no template \"" + name + "\" (" + templateFile + ")");
            return nullptr;
        }
        std::shared_ptr<const Json> doc = parsed->read(full, templateFile, errors, false);
        if (!doc) return nullptr;
        // When this vector grows it moves the pointers, not the documents, so results returned
        // earlier stay valid.
        docs.push_back(std::move(doc));
        return docs.back().get();
    }

    // Changes just the parts the JSON names. An instance that gives a position therefore keeps the
    // rotation and scale of its template.
    static void readTransform(const Json& t, Transform& tr, const std::string& file, const std::string& path,
                              Build& b) {
        if (!t.is_object()) {
            b.error(file, path, "transform", "expected an object with position, rotation, scale");
            return;
        }
        for (const auto& [k, v] : t.items()) {
            Vec3 value{};
            try {
                // Converted before the key is looked at, so an unknown key with a bad value is
                // reported for the value. A vector holds no references, hence the null resolver.
                FieldTraits<Vec3>::fromJson(v, value, nullptr);
            } catch (const FieldError& e) {
                b.error(file, path, "transform." + k, e.what());
                continue;
            }
            if (k == "position") {
                tr.setLocalPosition(value);
            } else if (k == "rotation") {
                tr.setLocalEulerAngles(value);
            } else if (k == "scale") {
                // A scale of two numbers is meant for flat objects: [2, 3] becomes (2, 3, 1), so
                // depth is left unscaled.
                if (v.is_array() && v.size() == 2) value.z = 1;
                tr.setLocalScale(value);
            } else {
                b.error(file, path, "transform." + k, "unknown transform field");
            }
        }
    }

    // Makes one object and everything below it, and returns null with an error added when the
    // object is refused. Components are attached here with their default fields; the values follow
    // in applyPending.
    GameObject* buildObject(const Json& j, Transform* parent, const std::string& file, const std::string& parentPath) {
        if (!j.is_object()) {
            error(file, parentPath, "", "expected an object, got " + shortDump(j));
            return nullptr;
        }
        // Branches off before the checks below, which would call "template" and "set" unknown. The
        // instance comes back here with the template's content and is counted there.
        if (j.contains("template")) return buildInstance(j, parent, file, parentPath);
        static const char* known[] = {"name", "tag", "layer", "active", "transform", "components", "children"};
        const std::string name = stringOr(j, "name", "GameObject");
        const std::string path = parentPath + "/" + name;
        for (const auto& [k, v] : j.items())
            if (!isOneOf(k, known))
                error(file, path, k, "unknown object field");
        if (j.contains("name") && !j["name"].is_string()) error(file, path, "name", "expected a string");
        // A top object has depth 0, so 128 levels are built and the next one is refused.
        if (depth_ >= kMaxDepth) {
            error(file, path, "children", "objects nested deeper than " + std::to_string(kMaxDepth) + " levels");
            return nullptr;
        }
        // Counts the whole load, template contents and originals included. Object 20000 is still
        // built, number 20001 brings the message, and later ones return null without another.
        if (++objectsMade_ > kMaxObjects) {
            // Templates that include each other many times over would otherwise build until the
            // memory runs out. Said once, where the limit was crossed.
            if (objectsMade_ == kMaxObjects + 1)
                error(file, path, "children",
                      "the scene makes more than " + std::to_string(kMaxObjects) + " objects; split it or use pools");
            return nullptr;
        }
        GameObject* g = world.createObject(name, parent);
        if (!parent) roots.push_back(g);
        applyHeader(j, *g, file, path);
        if (j.contains("components")) {
            const Json& comps = j["components"];
            if (!comps.is_array()) {
                error(file, path, "components", "expected a list");
            } else {
                for (const Json& c : comps) addComponent(c, *g, file, path);
            }
        }
        // Children come after the object exists, since each is created under its transform.
        buildChildren(j, *g, file, path);
        return g;
    }

    // Runs once for a plain object and twice for the root of a template: first with the template's
    // values, then with the instance's. Absent keys change nothing, so the instance overrides what
    // it mentions and inherits the rest.
    void applyHeader(const Json& j, GameObject& g, const std::string& file, const std::string& path) {
        if (j.contains("tag")) {
            if (j["tag"].is_string()) {
                g.setTag(j["tag"].get<std::string>());
            } else {
                error(file, path, "tag", "expected a string");
            }
        }
        if (j.contains("layer")) {
            const Json& l = j["layer"];
            // Compare as a wide integer: a huge number must not wrap into a valid layer.
            if (l.is_number_integer() && l.get<long long>() >= 0 && l.get<long long>() < 32 &&
                !(l.is_number_unsigned() && l.get<unsigned long long>() >= 32)) {
                g.setLayer(static_cast<int>(l.get<long long>()));
            } else {
                error(file, path, "layer", "expected a layer number 0..31");
            }
        }
        if (j.contains("transform")) readTransform(j["transform"], g.transform(), file, path, *this);
        if (j.contains("active")) {
            if (j["active"].is_boolean()) {
                g.setActive(j["active"].get<bool>());
            } else {
                error(file, path, "active", "expected true or false");
            }
        }
    }

    void buildChildren(const Json& j, GameObject& g, const std::string& file, const std::string& path) {
        if (!j.contains("children")) return;
        const Json& kids = j["children"];
        if (!kids.is_array()) {
            error(file, path, "children", "expected a list");
            return;
        }
        // Raised around the children alone, so siblings share a level and the count is back where
        // it was on return.
        ++depth_;
        // The result is not checked: a refused child has reported its error, and going on lets its
        // siblings report theirs.
        for (const Json& k : kids) buildObject(k, &g.transform(), file, path);
        --depth_;
    }

    void addComponent(const Json& c, GameObject& g, const std::string& file, const std::string& path) {
        // A component whose type has a field named "type" is declared with "component" instead.
        const char* typeKey = c.is_object() && c.contains("component") ? "component" : "type";
        if (!c.is_object() || !c.contains(typeKey) || !c[typeKey].is_string()) {
            error(file, path, "components", "a component needs a \"type\"");
            return;
        }
        const std::string typeName = c[typeKey].get<std::string>();
        const TypeInfo* t = TypeRegistry::global().find(typeName);
        if (!t) {
            error(file, path, typeName, "unknown component type");
            return;
        }
        // A type can be registered without a factory; calling the empty one would throw.
        if (!t->create) {
            error(file, path, typeName, "this component type cannot be made from data");
            return;
        }
        Component* comp = g.attachComponent(t->create());
        // Stores the address of the JSON, not a copy. The key that named the type goes along so
        // that applyPending does not take it for a field.
        pending.push_back({comp, t, &c, file, path, typeKey});
    }

    // Builds the template's tree, then lays the instance's name, header, overrides and extra
    // children over it, in that order.
    GameObject* buildInstance(const Json& j, Transform* parent, const std::string& file, const std::string& parentPath) {
        // A "template" that is not a string becomes "" and is refused below with the empty name.
        const std::string tname = j["template"].is_string() ? j["template"].get<std::string>() : "";
        const std::string shownName = stringOr(j, "name", tname);
        const std::string path = parentPath + "/" + shownName;
        if (tname.empty()) {
            error(file, path, "template", "expected a template name");
            return nullptr;
        }
        static const char* known[] = {"template", "name", "tag", "layer", "active", "transform", "set", "children"};
        for (const auto& [k, v] : j.items())
            if (!isOneOf(k, known))
                error(file, path, k, "unknown field of a template instance");
        // Catches longer loops too: if A contains B and B contains A, the stack holds A and B when
        // A is asked for again.
        if (std::find(templateStack.begin(), templateStack.end(), tname) != templateStack.end()) {
            error(file, path, "template", "template \"" + tname + "\" includes itself");
            return nullptr;
        }
        std::string tfile;
        const Json* doc = loadTemplate(tname, file, path, tfile);
        if (!doc) return nullptr;
        templateStack.push_back(tname);
        // Errors inside the template carry its own file and the name of its own root, because
        // `tfile` and the parent's path are passed on instead of the instance's path.
        GameObject* g = buildObject(*doc, parent, tfile, parentPath);
        // Popped before the instance's own children are built, so a child added here may be
        // another instance of the same template without counting as a cycle.
        templateStack.pop_back();
        if (!g) return nullptr;
        if (j.contains("name")) {
            if (j["name"].is_string()) {
                g->setName(j["name"].get<std::string>());
            } else {
                error(file, path, "name", "expected a string");
            }
        }
        applyHeader(j, *g, file, path);
        if (j.contains("set")) {
            const Json& set = j["set"];
            if (!set.is_object()) {
                error(file, path, "set", "expected {\"child/path#Type\": {field: value}}");
            } else {
                // Done before the instance's children are added, so "set" paths reach the
                // template's objects alone.
                for (const auto& [target, fields] : set.items()) applyOverride(*g, target, fields, file, path);
            }
        }
        buildChildren(j, *g, file, path);
        return g;
    }

    // Queues the values for one component of the template, to be set after the template's own.
    // "Arm/Hand#Type" splits into the path "Arm/Hand" and the type "Type"; an empty path or "."
    // means the root.
    void applyOverride(GameObject& root, const std::string& target, const Json& fields, const std::string& file,
                       const std::string& path) {
        const auto hash = target.find('#');
        const std::string rel = target.substr(0, hash);
        const std::string typeName = hash == std::string::npos ? "" : target.substr(hash + 1);
        Transform* t = (rel.empty() || rel == ".") ? &root.transform() : root.transform().find(rel);
        if (!t) {
            error(file, path, "set." + target, "no child \"" + rel + "\" in the template");
            return;
        }
        if (typeName.empty()) {
            error(file, path, "set." + target, "name the component: \"child/path#Type\"");
            return;
        }
        const TypeInfo* info = TypeRegistry::global().find(typeName);
        if (!info) {
            error(file, path, "set." + target, "unknown component type \"" + typeName + "\"");
            return;
        }
        if (!fields.is_object()) {
            error(file, path, "set." + target, "expected {field: value}, got " + shortDump(fields));
            return;
        }
        for (const auto& c : t->gameObject().components()) {
            // The first match takes the override; a second component of that type on the same
            // object cannot be addressed.
            if (info->isInstance && info->isInstance(*c)) {
                // The type asked for may be a more general one than the component's own, so fields
                // are looked up on the type the registry gives for the component itself.
                const TypeInfo* exact = TypeRegistry::global().of(*c);
                const std::string at = (rel.empty() || rel == ".") ? path : path + "/" + rel;
                pending.push_back({c.get(), exact ? exact : info, &fields, file, at, ""});
                return;
            }
        }
        error(file, path, "set." + target, "the template has no " + typeName + " there");
    }

    /// The inactive original that "@template:Name" names, built once per load. Null with `why`
    /// when there is no such template; errors inside the template name its file.
    GameObject* templateHolder(const std::string& name, std::string& why) {
        if (auto it = templateHolders.find(name); it != templateHolders.end()) {
            if (!it->second) why = "template \"" + name + "\" could not be loaded";
            return it->second;
        }
        // Existing entries end the search above, so this null also answers later references to a
        // template that fails below.
        templateHolders[name] = nullptr;  // a broken template is reported once, not per reference
        std::error_code ec;
        // loadTemplate makes these checks too, but would report them with no file or path. Made
        // here, the failure goes into `why` and can be told with the field that holds the
        // reference.
        if (!plainName(name) || !fs::is_regular_file(fs::path(dataDir) / "templates" / (name + ".json"), ec)) {
            why = "no template \"" + name + "\" (templates/" + name + ".json)";
            return nullptr;
        }
        if (!hiddenRoot) {
            hiddenRoot = world.createObject("__templates");
            hiddenRoot->setActive(false);
        }
        std::string tfile;
        const Json* doc = loadTemplate(name, "", "", tfile);
        if (!doc) {
            why = "template \"" + name + "\" could not be loaded";
            return nullptr;
        }
        templateStack.push_back(name);
        GameObject* g = buildObject(*doc, &hiddenRoot->transform(), tfile, "/__templates");
        templateStack.pop_back();
        // Stored before the queued fields of the original are applied. A template that refers to
        // itself, or two that refer to each other, then find the finished original instead of
        // building without end.
        templateHolders[name] = g;
        if (!g) why = "template \"" + name + "\" could not be loaded";
        return g;
    }

    void applyPending() {
        // Fields may name templates, which add more components: walk by index.
        for (std::size_t i = 0; i < pending.size(); ++i) {
            // A copy, because setting a field can build a template, which grows `pending` and may
            // move its elements while this one is in use.
            Pending p = pending[i];
            LocalResolver resolver(*this, &p.component->gameObject());
            for (const auto& [key, value] : p.data->items()) {
                if (key == p.typeKey) continue;
                // Handled before the field lookup, so "enabled" works for each component type
                // without being registered as a field.
                if (key == "enabled") {
                    if (value.is_boolean()) {
                        p.component->setEnabled(value.get<bool>());
                    } else {
                        error(p.file, p.path, p.type->name + ".enabled", "expected true or false");
                    }
                    continue;
                }
                const FieldInfo* f = p.type->findField(key);
                if (!f) {
                    error(p.file, p.path, p.type->name + "." + key, "unknown field");
                    continue;
                }
                // Only sprite names: some types call a reference to a sprite renderer "sprite".
                if (atlas && key == "sprite" && f->kind == "string" && value.is_string() &&
                    !value.get_ref<const std::string&>().empty() && !atlas->find(value.get_ref<const std::string&>()))
                    error(p.file, p.path, p.type->name + "." + key,
                          "no sprite \"" + value.get<std::string>() + "\" in the art atlas (data/art/" +
                              value.get<std::string>() + ".svg)");
                // A field that fails is reported and the loop goes on with the next, so the others
                // are still set and checked.
                try {
                    f->set(*p.component, value, &resolver);
                } catch (const FieldError& e) {
                    error(p.file, p.path, p.type->name + "." + key, e.what());
                } catch (const std::exception& e) {
                    error(p.file, p.path, p.type->name + "." + key, e.what());
                }
            }
        }
    }

    // A single file cannot get this far: each object level costs two JSON levels, a brace and its
    // "children" list, so the 256 limit stops it first. Templates nested in templates can, as each
    // file starts its JSON depth anew.
    static constexpr int kMaxDepth = 128;
    static constexpr int kMaxObjects = 20000;
    // "children" lists open around the object being built, counted across template borders.
    int depth_ = 0;
    int objectsMade_ = 0;
};


Object* LocalResolver::resolve(std::string_view refText, std::string_view type, std::string& error) {
    std::string ref(refText);
    // The leading "@" is optional here; the error text below adds it back in either case.
    if (!ref.empty() && ref[0] == '@') ref.erase(0, 1);
    std::string typeName;
    // "Arm#Type" becomes the type "Type" and the path "Arm". Without "#" the object itself is the
    // answer.
    if (auto h = ref.find('#'); h != std::string::npos) {
        typeName = ref.substr(h + 1);
        ref = ref.substr(0, h);
    }
    GameObject* target = nullptr;
    if (ref.rfind("template:", 0) == 0) {
        // 9 is the length of "template:". On failure templateHolder has filled in `error`.
        target = build_.templateHolder(ref.substr(9), error);
        if (!target) return nullptr;
    } else if (!ref.empty() && ref[0] == '/') {
        std::string rest = ref.substr(1);
        const auto slash = rest.find('/');
        // The first part is compared with the root names and the rest is searched below that root:
        // "/Room/Bed/Lamp" takes the root "Room", then "Bed/Lamp". If two roots share a name, the
        // first made wins.
        const std::string first = rest.substr(0, slash);
        rest = slash == std::string::npos ? "" : rest.substr(slash + 1);
        for (GameObject* r : build_.roots)
            if (r->name() == first) {
                target = r;
                break;
            }
        if (target && !rest.empty()) {
            Transform* t = target->transform().find(rest);
            target = t ? &t->gameObject() : nullptr;
        }
    } else {
        // An empty path leaves the target at the component's own object, so "@#Type" names a
        // neighbour on the same object.
        target = self_;
        std::stringstream ss(ref);
        std::string part;
        // The target is tested on each round, so climbing above a root or missing a child ends the
        // walk, and the message below reports it.
        while (target && std::getline(ss, part, '/')) {
            if (part.empty() || part == ".") continue;
            if (part == "..") {
                target = target->parent();
                continue;
            }
            Transform* t = target->transform().find(part);
            target = t ? &t->gameObject() : nullptr;
        }
    }
    if (!target) {
        error = "reference \"@" + std::string(refText.substr(refText.empty() || refText[0] != '@' ? 0 : 1)) +
                "\" names nothing";
        return nullptr;
    }
    if (typeName.empty()) return target;
    const TypeInfo* info = TypeRegistry::global().find(typeName);
    if (!info) {
        error = "unknown component type \"" + typeName + "\" in reference";
        return nullptr;
    }
    // Taken straight from the object, without a search through its components. The type must still
    // be registered, as the lookup above comes first.
    if (typeName == "Transform") return &target->transform();
    for (const auto& c : target->components())
        if (info->isInstance && info->isInstance(*c)) return c.get();
    error = "no " + typeName + " on " + target->path();
    (void)type;
    return nullptr;
}

}  // namespace

SceneLoader::SceneLoader(std::string dataDir) : dataDir_(std::move(dataDir)), parsed_(std::make_unique<ParsedFiles>()) {}

// Defined here because ParsedFiles is complete in this file; the unique_ptr could not delete it
// where the type is just declared.
SceneLoader::~SceneLoader() = default;

// Counts the errors it adds itself, so a list that already holds some does not make it fail. On
// failure it leaves the objects already made in the world; checkSceneFile and validateAll clear
// theirs.
bool SceneLoader::loadSceneFile(World& world, const std::string& sceneName, std::vector<LoadError>& errors) {
    const std::size_t before = errors.size();
    if (!plainName(sceneName)) {
        errors.push_back({sceneName, "", "", "not a plain scene name"});
        return false;
    }
    const std::string shown = "scenes/" + sceneName + ".json";
    // This handle keeps the scene's document alive during the build, which stores pointers into
    // it.
    const std::shared_ptr<const Json> doc =
        parsed_->read(fs::path(dataDir_) / "scenes" / (sceneName + ".json"), shown, errors, true);
    if (!doc) return false;
    return buildScene(world, *doc, shown, errors) && errors.size() == before;
}

// Builds from text in memory and leaves the scene cache alone. Templates named in the text are
// still read from the data folder.
bool SceneLoader::loadSceneJson(World& world, const std::string& shownFile, const std::string& text,
                                std::vector<LoadError>& errors) {
    auto doc = parseJson(text, shownFile, errors);
    return doc && buildScene(world, *doc, shownFile, errors);
}

bool SceneLoader::buildScene(World& world, const Json& scene, const std::string& shown, std::vector<LoadError>& errors) {
    const std::size_t before = errors.size();
    const Json* doc = &scene;
    if (!doc->is_object() || !doc->contains("objects") || !(*doc)["objects"].is_array()) {
        errors.push_back({shown, "", "objects", "a scene file is {\"objects\": [...]}"});
        return false;
    }
    // An unknown key makes the load fail, but the objects are still built so that their errors
    // show up in the same run.
    for (const auto& [k, v] : doc->items())
        if (k != "objects" && k != "comment") errors.push_back({shown, "", k, "unknown scene field"});
    Build b(world, dataDir_, errors);
    b.parsed = parsed_.get();
    // Null outside validateAll, which turns the sprite check off for ordinary loads.
    b.atlas = atlas_;
    for (const Json& o : (*doc)["objects"]) b.buildObject(o, nullptr, shown, "");
    // After the loop over all top objects, so that a field of the first can refer to the last.
    b.applyPending();
    return errors.size() == before;
}

// All or nothing: returns the new root, or null with errors added and the objects it made
// destroyed.
GameObject* SceneLoader::instantiateTemplate(World& world, const std::string& templateName, Transform* parent,
                                             std::vector<LoadError>& errors) {
    const std::size_t before = errors.size();
    Build b(world, dataDir_, errors);
    b.parsed = parsed_.get();
    // Inside a batch someone else opened (a scene being built), ours must not end theirs.
    const bool outerBatch = world.inBatch();
    world.beginBatch();
    std::string tfile;
    GameObject* g = nullptr;
    if (const Json* doc = b.loadTemplate(templateName, "templates/" + templateName + ".json", "", tfile)) {
        b.templateStack.push_back(templateName);
        g = b.buildObject(*doc, parent, tfile, parent ? parent->gameObject().path() : "");
        b.templateStack.pop_back();
        // Inside the batch, so the fields have their values before endBatch.
        b.applyPending();
    }
    // Any error counts, even one misspelt field on an otherwise complete object.
    if (errors.size() != before) {
        // Nothing of a refused template stays: its objects and the templates it named.
        if (g) world.destroy(g);
        if (b.hiddenRoot) world.destroy(b.hiddenRoot);
        if (outerBatch) {
            world.endBatch();
        } else {
            world.abortBatch();
        }
        return nullptr;
    }
    // The hidden originals are kept on success, because fields of the new object may point at
    // them.
    world.endBatch();
    return g;
}

// Entries with errors are skipped and the rest registered, so false does not mean that nothing was
// set up.
bool SceneLoader::registerScenes(SceneManager& scenes, std::vector<LoadError>& errors) {
    const std::size_t before = errors.size();
    auto index = readJson(fs::path(dataDir_) / "scenes" / "index.json", "scenes/index.json", errors);
    if (!index) return false;
    if (!index->is_object() || !index->contains("scenes") || !(*index)["scenes"].is_array()) {
        errors.push_back({"scenes/index.json", "", "scenes", "expected {\"scenes\": [names...]}"});
        return false;
    }
    std::vector<std::string> names;
    for (const Json& n : (*index)["scenes"]) {
        if (!n.is_string() || !plainName(n.get<std::string>())) {
            errors.push_back({"scenes/index.json", "", "scenes", "expected scene names, got " + shortDump(n)});
            continue;
        }
        if (std::find(names.begin(), names.end(), n.get<std::string>()) != names.end()) {
            // A second entry would shift every later index by one.
            errors.push_back({"scenes/index.json", "", "scenes", "scene \"" + n.get<std::string>() + "\" is listed twice"});
            continue;
        }
        names.push_back(n.get<std::string>());
    }
    // Order matters: the place in this list is the scene's index.
    scenes.setSceneList(names);
    for (const auto& name : names) {
        // A listed name without a file keeps its place in the list but gets no loader here.
        if (!fs::exists(fs::path(dataDir_) / "scenes" / (name + ".json"))) continue;
        // Both callbacks keep `this`, so the loader has to outlive the scene manager's use of
        // them. `name` is copied, as the loop variable is gone by then.
        scenes.registerScene(name, [this, name](World& w, Scene&, std::string& error) {
            std::vector<LoadError> errs;
            const bool ok = loadSceneFile(w, name, errs);
            for (const auto& e : errs) {
                if (!error.empty()) error += '\n';
                error += e.text();
            }
            return ok;
        }, [this, name](std::string& error) { return checkSceneFile(name, error); });
    }
    return errors.size() == before;
}

// Messages are appended to `error`, one a line, after what it already holds.
bool SceneLoader::checkSceneFile(const std::string& sceneName, std::string& error) {
    std::vector<LoadError> errs;
    // Remembered because the scratch world takes its place as the current one.
    World* previous = World::current();
    {
        // A dry build, as validation does: components are made and dropped, no game code runs.
        World scratch;
        scratch.makeCurrent();
        scratch.beginBatch();
        loadSceneFile(scratch, sceneName, errs);
        scratch.abortBatch();
        scratch.clear();
    }
    // Restored after the scratch world is gone, so its teardown does not run with the real world
    // as current.
    if (previous) previous->makeCurrent();
    for (const auto& e : errs) {
        if (!error.empty()) error += '\n';
        error += e.text();
    }
    return errs.empty();
}

// Checks the scene index, then every .json file in the scenes and templates folders, listed or
// used or not, and returns all the errors in one list.
std::vector<LoadError> SceneLoader::validateAll() {
    std::vector<LoadError> errors;
    const fs::path atlasFile = fs::path(WOBBLE_COOKED_DIR) / "atlas" / "atlas.json";
    const std::optional<AtlasIndex> atlas = AtlasIndex::load(atlasFile);
    if (!atlas) errors.push_back({atlasFile.string(), "", "", "cannot read the cooked art atlas; sprites are not checked"});
    // Points at the local `atlas` above, which is why it is set back to null before returning.
    // Without an atlas the sprite checks are skipped and the rest still runs.
    atlas_ = atlas ? &*atlas : nullptr;
    World* previous = World::current();
    {
        World scratch;
        scratch.makeCurrent();
        SceneManager& sm = scratch.scenes();
        // Called for its errors about the index; the callbacks it registers go away with the
        // scratch world.
        registerScenes(sm, errors);
        for (const auto& name : jsonFilesIn(fs::path(dataDir_) / "scenes")) {
            if (name == "index") continue;
            scratch.beginBatch();
            loadSceneFile(scratch, name, errors);
            scratch.abortBatch();  // validation builds, it never runs game code
            // Emptied after each file, so objects of one scene are not around while the next is
            // built.
            scratch.clear();
        }
        for (const auto& name : jsonFilesIn(fs::path(dataDir_) / "templates")) {
            scratch.beginBatch();
            // A fresh Build for each template, so object counts, roots and originals start from
            // nothing, as in a load of its own.
            Build b(scratch, dataDir_, errors);
            b.parsed = parsed_.get();
            b.atlas = atlas_;
            std::string tfile;
            if (const Json* doc = b.loadTemplate(name, "templates/" + name + ".json", "", tfile)) {
                b.templateStack.push_back(name);
                // Built without a parent, so the template's root is in `roots` and can be named by
                // a "/" reference.
                b.buildObject(*doc, nullptr, tfile, "");
                b.templateStack.pop_back();
                b.applyPending();
            }
            scratch.abortBatch();
            scratch.clear();
        }
    }
    if (previous) previous->makeCurrent();
    atlas_ = nullptr;
    return errors;
}

SceneLoader& defaultSceneLoader() {
    // Made on the first call and shared by its callers, who thereby share one cache of parsed
    // files too.
    static SceneLoader loader(WOBBLE_DATA_DIR);
    return loader;
}

}  // namespace engine
