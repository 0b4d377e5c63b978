#pragma once
// Scene: a set of root objects with the assets its file declared. A World has any number of
// open scenes plus one persistent scene holding objects kept alive across scene loads.

#include "engine/core/Asset.hpp"
#include "engine/core/SceneObject.hpp"

#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace hm::core {

class World;

class Scene {
public:
    explicit Scene(std::string name) : name_(std::move(name)) {}
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    const std::string& name() const { return name_; }
    /// The file or bundle path the scene came from ("" for scenes built in code).
    const std::string& path() const { return path_; }
    void setPath(std::string path) { path_ = std::move(path); }

    std::span<const std::unique_ptr<SceneObject>> roots() const { return roots_; }
    /// Adds a root object; in an open scene it becomes live at once (hooks run).
    SceneObject& addRoot(std::unique_ptr<SceneObject> object);
    /// Convenience for code-built scenes and tests.
    SceneObject& createObject(std::string name, SceneObject* parent = nullptr);

    /// First object (active or not) with this name, depth first.
    SceneObject* findAny(std::string_view name) const;

    /// Declared assets by full key ("audio:Step0").
    std::map<std::string, std::shared_ptr<Asset>>& assets() { return assets_; }
    const std::map<std::string, std::shared_ptr<Asset>>& assets() const { return assets_; }
    template <class T> std::shared_ptr<T> asset(const std::string& key) const {
        auto it = assets_.find(key);
        return it == assets_.end() ? nullptr : std::dynamic_pointer_cast<T>(it->second);
    }

    World* world() const { return world_; }
    bool isOpen() const { return world_ != nullptr; }

private:
    friend class World;
    friend class SceneObject;
    std::unique_ptr<SceneObject> detachRoot(SceneObject& root);
    void releaseTemplateCycles();

    std::string name_;
    std::string path_;
    World* world_ = nullptr;
    std::vector<std::unique_ptr<SceneObject>> roots_;
    std::map<std::string, std::shared_ptr<Asset>> assets_;
};

/// A spawnable object tree declared by a scene file ("template:BloodBurst"). Its objects are
/// inert; World::spawn makes live copies.
class Template : public Asset {
    HM_ASSET(Template)
public:
    std::unique_ptr<SceneObject> root;
};

} // namespace hm::core
