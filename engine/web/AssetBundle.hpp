#pragma once
// Asset bundles: the packages that carry level scenes (and what they reference) to the device.
//
// Format: a tar archive compressed with zstd (libarchive). Its first member is "bundle.json":
//     { "format": 1, "name": "level1",
//       "scenes":  ["Assets/Scenes/Level1.scene.json"],
//       "objects": { "BundledObject": "objects/BundledObject.json" } }
// "scenes" lists the scene documents in the bundle's order; "objects" names stand-alone object
// documents (one template object each) that can be loaded and spawned on their own. Any other
// member is a file a scene refers to. Every member name is a relative path of plain names.
// The prefab files a level instances travel as members beside it:
// "scenes/prefabs/Walker.prefab.json" for "scenes/Level1.scene.json".

#include "engine/core/Result.hpp"
#include "engine/core/Scene.hpp"
#include "engine/scene/SceneLoader.hpp"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace hm::core {
class World;
} // namespace hm::core

namespace hm::web {}

namespace hm::web {

/// What a bundle is made of, for writing one (the content tool) or reading it back.
struct BundleContents {
    std::string name;
    /// Scene documents: path inside the bundle and JSON text, in the bundle's order.
    std::vector<std::pair<std::string, std::string>> scenes;
    /// Stand-alone object documents: object name and JSON text.
    std::vector<std::pair<std::string, std::string>> objects;
    /// Other files: path inside the bundle and bytes.
    std::vector<std::pair<std::string, std::string>> files;
};

/// Packs `contents` into bundle bytes. Fails on unsafe or duplicate member names.
core::Result<std::vector<std::uint8_t>> writeBundle(const BundleContents& contents);

class AssetBundle {
public:
    /// Largest total of unpacked member bytes accepted, so a hostile bundle can't exhaust
    /// memory.
    static constexpr std::int64_t kMaxUnpackedBytes = 512ll << 20;

    /// Reads bundle bytes. `label` (a URL or file) names the bundle in error messages.
    static core::Result<std::shared_ptr<AssetBundle>> fromBytes(std::span<const std::uint8_t> bytes,
                                                                std::string label);
    static core::Result<std::shared_ptr<AssetBundle>> fromFile(const std::filesystem::path& file);

    const std::string& name() const { return contents_.name; }
    const std::string& label() const { return label_; }
    /// Paths of the scene documents, in the bundle's order ("Assets/Scenes/Level1.scene.json").
    std::vector<std::string> scenePaths() const;
    /// The scene name of a path: its file name without directory and extension ("Level1").
    static std::string sceneNameOf(std::string_view path);
    /// The JSON text of a scene, by path or by scene name; null when absent or unloaded.
    const std::string* sceneDocument(std::string_view pathOrName) const;
    std::vector<std::string> objectNames() const;
    /// The JSON text of a stand-alone object; null when absent or unloaded.
    const std::string* objectDocument(std::string_view name) const;
    /// Another member's bytes; null when absent or unloaded.
    const std::string* file(std::string_view path) const;
    /// Where the scene at `scenePath` reads its "prefab:" instances: the bundle's
    /// "<scene's folder>/prefabs/<Name>.prefab.json" members, copied (they outlive unload()).
    scene::PrefabReader prefabsFor(std::string_view scenePath) const;

    /// Loads a named object as a spawnable template (through the World's web service object
    /// reader). The template stays valid after unload(false).
    core::Result<std::shared_ptr<core::Template>> loadObject(core::World& world, std::string_view name);
    /// Frees the bundle's data. With `unloadLoadedObjects` the templates it handed out are
    /// emptied too; objects already spawned from them are never touched.
    void unload(bool unloadLoadedObjects);
    bool isLoaded() const { return loaded_; }

private:
    std::string label_;
    BundleContents contents_;
    bool loaded_ = true;
    std::vector<std::weak_ptr<core::Template>> handedOut_;
};

} // namespace hm::web
