#pragma once
// What the bundle loaders share: the package each loader class obtained in this run (kept for
// the rest of the run, as their design wants, but per World rather than process-wide), and
// opening a scene out of a package.

#include "engine/core/World.hpp"
#include "engine/web/AssetBundle.hpp"

#include <map>
#include <memory>
#include <string>

namespace hm::game::content {

class BundlePackages : public core::Service {
public:
    explicit BundlePackages(core::World&) {}
    /// The package a loader class got earlier in this run, or null.
    std::shared_ptr<web::AssetBundle> get(const std::string& loaderClass) const;
    void keep(const std::string& loaderClass, std::shared_ptr<web::AssetBundle> bundle);

private:
    std::map<std::string, std::shared_ptr<web::AssetBundle>> packages_;
};

/// Makes every scene of `bundle` loadable by name and loads `sceneName` at the end of the
/// frame, replacing the open scenes. Fails when the World's scene factory cannot take documents.
core::Result<void> openBundleScene(core::World& world, const web::AssetBundle& bundle,
                                   const std::string& sceneName);

/// Logs every scene name of `bundle` in order and opens the one named `wanted`, if any. Returns
/// true when it was found.
bool openNamedSceneFrom(core::World& world, const web::AssetBundle& bundle, const std::string& wanted,
                        const std::function<void(const std::string&)>& open);

} // namespace hm::game::content
