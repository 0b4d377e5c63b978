#pragma once
// scene: scene files (JSON) to live objects. A scene file declares assets, templates and an
// object tree whose components are set field by field through their reflected descriptions.
// Loading validates everything before anything is opened: an unknown type or field, a wrong
// value type, a number the field cannot hold (an int given 4294967297, a float given 1e300), a
// dangling reference or a duplicate id fails with "<file>: <JSON path>: <reason>", and the
// half-built scene is thrown away without a single hook having run. Text that is not JSON
// (1e400 included) fails with "<file>: not valid JSON: <reason>"; no exception leaves the loader.
//
// ---- The file ---------------------------------------------------------------------------
//
//   { "scene": "Level1",                       the scene's name (default: the file's stem)
//     "content": { ... },                      present on levels that ship as content (hm-content)
//     "assets": { "audio:Step0": {"length": 0.4}, "material:Skin": {...} },
//     "templates": { "Tree": { <object> } },   spawnable ("template:Tree") and instanceable
//     "objects": [ <object>, ... ] }
//
// An object: "id" (for references; any text without '/' or '@'), "name", "tag", "layer" (0..31),
// "active", "position", "rotation" (Euler degrees), "scale", "components" ([{"type": "Light",
// "enabled": true, "fields": {...}}]), "children" ([<object>, ...]).
//
// ---- Instances --------------------------------------------------------------------------
//
// An object may instead be an instance: a fresh copy of a template of the same file
// ("template:Tree") or of a prefab file ("prefab:Walker" is prefabs/Walker.prefab.json beside
// the scene), changed by what the instance says:
//
//   { "instance": "prefab:Walker", "id": "w1", "name": "FirstZombie", "position": [0, 0, 12],
//     "overrides": {
//       "ZombieLogic/free": false,                          a component's field
//       "ZombieLife": {"FirstAction": true},                several fields of one component
//       "Body/CapsuleCollider/radius": 1.6,                 a child's component's field
//       "Model/scale": [3, 3, 3],                           a child's name, tag, layer, active,
//                                                           position, rotation or scale
//       "Model/Torso/MeshRenderer/enabled": false,          a behaviour's enabled flag
//       "Model/children": [ <object>, ... ],                children added to a child
//       "Body/components": [ {"type": "Light"} ] },         components added to a child
//     "components": [ ... ], "children": [ ... ] }          added to the instance's root
//
// - The instance's own "name", "tag", "layer", "active", "position", "rotation" and "scale"
//   replace the template root's.
// - An override path is child names, then either an object key or a component type and one of
//   its fields. "Window[1]" is the second child named "Window" and "Light[1]" the second Light;
//   a bare name that matches several is an error. Paths name children as the template names
//   them: additions are applied first (outer objects before inner ones), then values, then names.
// - Ids inside an instance belong to it: its own references ("@body") find them first, then
//   the ids of the file around it. An instance with an id publishes them as "<id>/<inner id>":
//   "@w1" is the instance's root, "@w1/body" an object inside it, "@w1/body/CapsuleCollider"
//   a component there (the longest prefix that names an id is the object). Objects an instance
//   adds (its "children", override additions) belong to the file that adds them: "@m".
// - A prefab whose object is itself an instance (a variant: Runner is a Walker with changes)
//   shares that instance's ids, as if it had declared them.
// - A template or prefab may not instance itself, directly or through others.
//
// ---- Prefab files -----------------------------------------------------------------------
//
//   { "prefab": "Walker",                      optional; must match the file name
//     "assets": { ... }, "templates": { ... }, what its object uses, declared as in a scene
//     "object": { <object> } }
//
// A prefab declares every asset and template it uses, so it builds the same in any level. When
// it is instanced they join the scene's: a key the scene (or another prefab) declares too must
// be declared identically, and is then one shared asset. A prefab's references to ids it does
// not declare are looked up in the scene that instances it ("@player").
//
// Prefabs are content: hm-content packs the prefab files a level instances into the level's
// bundle (scenes/prefabs/<Name>.prefab.json beside scenes/<Level>.scene.json), and a scene read
// from a bundle finds its prefabs there and nowhere else.

#include "engine/core/World.hpp"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hm::scene {

// ---- Limits -------------------------------------------------------------------------------
// Levels arrive from a content server, so a file must not be able to exhaust the device or
// its stack. Past a limit, loading fails with the usual error. The largest shipped level is far
// inside every one of them (Level1: 60 KB with its prefabs, under 10 levels deep, 443 objects with its
// templates, 505 components, 2,297 values).

/// Bytes of JSON one build reads: the scene and every prefab file it instances, together.
inline constexpr std::size_t kMaxSceneBytes = 8u << 20;
/// How deep objects nest: each level of "children" counts one, and so does each instance
/// (a template or prefab instanced inside another).
inline constexpr int kMaxSceneDepth = 128;
/// Objects and components one build makes, counting every copy an instance makes.
inline constexpr std::size_t kMaxSceneObjects = 50'000;
inline constexpr std::size_t kMaxSceneComponents = 100'000;
/// Values one build sets (fields, list items, overrides), counting every copy an instance makes.
inline constexpr std::size_t kMaxSceneValues = 1'000'000;

/// The text of one scene or prefab file and the name it goes by in error messages.
struct SceneText {
    std::string json;
    std::string label;
};

/// Reads prefab files by name ("Walker" for "prefab:Walker"). Fails with a message naming what
/// was missing. Names reaching it are plain names (no folders).
using PrefabReader = std::function<core::Result<SceneText>(const std::string& name)>;

/// Prefabs at `<scenesDir>/prefabs/<Name>.prefab.json`, labelled "prefabs/<Name>.prefab.json".
PrefabReader prefabsInFolder(std::filesystem::path scenesDir);
/// Prefabs from texts by name (a bundle's members, tests).
PrefabReader prefabsFromTexts(std::map<std::string, SceneText> prefabs);

/// Builds a closed scene from scene-file text. `label` names the file in error messages.
/// Types are looked up in world.types(); "prefab:" instances are read through `prefabs`.
core::Result<std::unique_ptr<core::Scene>> buildScene(core::World& world, std::string_view json,
                                                      std::string_view label,
                                                      const PrefabReader& prefabs = {});

/// Builds a scene and opens it in the world now.
core::Result<core::Scene*> openSceneFromString(core::World& world, std::string_view json,
                                               std::string_view label,
                                               core::LoadMode mode = core::LoadMode::Additive,
                                               const PrefabReader& prefabs = {});

/// The prefab names a scene or prefab file instances directly ("Walker" for "prefab:Walker"),
/// sorted, each once. For tools that pack a level with what it needs.
core::Result<std::vector<std::string>> instancedPrefabs(std::string_view json, std::string_view label);

/// Reads a whole text file; fails with a message naming the path.
core::Result<std::string> readTextFile(const std::filesystem::path& path);

/// The scene source a World loads scenes by name from: in-memory documents first (scenes that
/// arrived as content), then `<dir>/<Name>.scene.json` in each search folder, in order.
/// Names are plain scene names: anything that could step outside a folder is refused.
class JsonSceneFactory : public core::SceneFactory {
public:
    /// Scenes found here read their prefabs from `<dir>/prefabs/`.
    void addSearchDir(std::filesystem::path dir) { dirs_.push_back(std::move(dir)); }
    /// Makes `json` loadable as scene `name`; replaces an earlier document of that name. Its
    /// "prefab:" instances are read through `prefabs` (none when empty).
    void addDocument(std::string name, std::string json, std::string label = {}, PrefabReader prefabs = {});
    void removeDocument(const std::string& name) { documents_.erase(name); }

    core::Result<std::unique_ptr<core::Scene>> build(core::World& world, const std::string& name) override;
    bool has(const std::string& name) const override;

    /// True for names that are safe to turn into a file name.
    static bool isPlainName(std::string_view name);

private:
    struct Document {
        std::string json;
        std::string label;
        PrefabReader prefabs;
    };
    std::vector<std::filesystem::path> dirs_;
    std::map<std::string, Document> documents_;
};

} // namespace hm::scene
