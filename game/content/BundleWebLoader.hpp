#pragma once
// BundleWebLoader: downloads one package and spawns one named object out of it into the scene.

#include "engine/core/World.hpp"
#include "engine/web/WebRequest.hpp"

#include <string>

namespace hm::game::content {

class BundleWebLoader : public core::Behaviour {
    HM_COMPONENT(BundleWebLoader)
public:
    BundleWebLoader();
    BundleWebLoader(const BundleWebLoader&) = default;
    /// The package to fetch; by default one below the development server's "/AssetBundles/Android/".
    std::string bundleUrl;
    std::string assetName = "BundledObject";

    void onStart() override;

private:
    core::Routine fetch();
    web::WebRequest request_;
};

} // namespace hm::game::content
