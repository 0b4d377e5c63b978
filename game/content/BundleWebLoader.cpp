/*
 * Fetches a package over the web and puts one object from it into the scene. onStart settles the
 * URL and starts the fetch routine, which waits across frames, loads the object by name, spawns it
 * and releases the request. A failure is logged and ends the routine without a retry.
 */
#include "game/content/BundleWebLoader.hpp"

#include "engine/core/Reflection.hpp"
#include "game/content/ContentSettings.hpp"

namespace hm::game::content {

const reflect::TypeInfo& BundleWebLoader::staticType() {
    static const auto info = reflect::TypeBuilder<BundleWebLoader>("BundleWebLoader")
                                 .field("bundleUrl", &BundleWebLoader::bundleUrl)
                                 .field("assetName", &BundleWebLoader::assetName)
                                 .build();
    return info;
}

BundleWebLoader::BundleWebLoader() = default;

void BundleWebLoader::onStart() {
    // A component added without a URL gets the build's default package.
    if (bundleUrl.empty())
        bundleUrl = world().service<ContentSettings>().developmentBundleUrl() + "bundledobject";
    startRoutine(fetch());
}

core::Routine BundleWebLoader::fetch() {
    request_ = web::WebRequest::get(world(), bundleUrl);
    request_.send();
    co_await core::waitUntil([this] { return request_.isDone(); });
    // A request that finished without an error can still yield no bundle, so both cases meet in
    // the null check below.
    auto bundle = request_.error().empty() ? request_.assetBundle() : nullptr;
    if (!bundle) {
        world().log().error("Failed to download AssetBundle!");
        request_.dispose();
        request_ = {};
        co_return;
    }
    auto tmpl = bundle->loadObject(world(), assetName);
    if (!tmpl) {
        world().log().error(tmpl.error());
    } else if ((*tmpl)->root) {
        const auto& root = *(*tmpl)->root;
        // Spawned at the template's own local position and rotation, and before the bundle it was
        // loaded from is unloaded.
        world().spawn(root, root.transform().localPosition, root.transform().localRotation);
    }
    bundle->unload(false);
    request_.dispose();
    request_ = {};
}

} // namespace hm::game::content
