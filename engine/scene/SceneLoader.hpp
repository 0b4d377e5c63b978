#pragma once
// scene: scene files (JSON) to live objects. A scene file declares assets, templates and an
// object tree whose components are set field by field through their reflected descriptions.
// Loading validates everything before anything is opened: an unknown type or field, a wrong
// value type, a dangling reference or a duplicate id fails with "<file>: <JSON path>: <reason>",
// and the half-built scene is thrown away without a single hook having run.

#include "engine/core/World.hpp"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hm::scene {

/// Builds a closed scene from scene-file text. `label` names the file in error messages.
/// Types are looked up in world.types().
core::Result<std::unique_ptr<core::Scene>> buildScene(core::World& world, std::string_view json,
                                                      std::string_view label);

/// Builds a scene and opens it in the world now.
core::Result<core::Scene*> openSceneFromString(core::World& world, std::string_view json,
                                               std::string_view label,
                                               core::LoadMode mode = core::LoadMode::Additive);

/// Reads a whole text file; fails with a message naming the path.
core::Result<std::string> readTextFile(const std::filesystem::path& path);

/// The scene source a World loads scenes by name from: in-memory documents first (scenes that
/// arrived as content), then `<dir>/<Name>.scene.json` in each search folder, in order.
/// Names are plain scene names: anything that could step outside a folder is refused.
class JsonSceneFactory : public core::SceneFactory {
public:
    void addSearchDir(std::filesystem::path dir) { dirs_.push_back(std::move(dir)); }
    /// Makes `json` loadable as scene `name`; replaces an earlier document of that name.
    void addDocument(std::string name, std::string json, std::string label = {});
    void removeDocument(const std::string& name) { documents_.erase(name); }

    core::Result<std::unique_ptr<core::Scene>> build(core::World& world, const std::string& name) override;
    bool has(const std::string& name) const override;

    /// True for names that are safe to turn into a file name.
    static bool isPlainName(std::string_view name);

private:
    struct Document {
        std::string json;
        std::string label;
    };
    std::vector<std::filesystem::path> dirs_;
    std::map<std::string, Document> documents_;
};

} // namespace hm::scene
