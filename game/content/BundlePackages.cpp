/*
 * Keeps downloaded packages by loader class and opens scenes out of them. One route registers a
 * package's scene documents with the scene factory and then asks the World to load one; the other
 * only matches names and leaves the opening to the caller's callback.
 */
#include "game/content/BundlePackages.hpp"

#include "engine/scene/SceneLoader.hpp"

namespace hm::game::content {

std::shared_ptr<web::AssetBundle> BundlePackages::get(const std::string& loaderClass) const {
    auto it = packages_.find(loaderClass);
    return it == packages_.end() ? nullptr : it->second;
}

void BundlePackages::keep(const std::string& loaderClass, std::shared_ptr<web::AssetBundle> bundle) {
    // A second package for the same class replaces the first; holders of the earlier shared
    // pointer keep it alive.
    packages_[loaderClass] = std::move(bundle);
}

core::Result<void> openBundleScene(core::World& world, const web::AssetBundle& bundle,
                                   const std::string& sceneName) {
    // The cast also gives null when the World has no factory at all.
    auto* factory = dynamic_cast<scene::JsonSceneFactory*>(world.sceneFactory());
    if (!factory) return core::fail("the scene factory cannot take scenes from bundles");
    for (const auto& path : bundle.scenePaths())
        if (const std::string* doc = bundle.sceneDocument(path))
            factory->addDocument(web::AssetBundle::sceneNameOf(path), *doc, bundle.label() + "/" + path,
                                 bundle.prefabsFor(path));
    world.loadScene(sceneName);
    return {};
}

bool openNamedSceneFrom(core::World& world, const web::AssetBundle& bundle, const std::string& wanted,
                        const std::function<void(const std::string&)>& open) {
    // The loop goes on after a match, so the later names are logged too.
    bool found = false;
    for (const auto& path : bundle.scenePaths()) {
        const std::string name = web::AssetBundle::sceneNameOf(path);
        world.log().info(name);
        if (name == wanted) {
            found = true;
            open(name);
        }
    }
    return found;
}

} // namespace hm::game::content
