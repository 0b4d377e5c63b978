/*
 * Fetches a scene bundle by web request and opens a named scene from it, with the common steps in
 * SceneBundleLoader and the request itself built by each derived loader's makeRequest.
 * playGamePressed checks the number and starts the routine s, which keeps the bundle in
 * BundlePackages under loaderName() and then reaches loadScene through a callback. Meanwhile
 * onUpdate draws the progress of the same request.
 */
#include "game/content/SceneBundleLoader.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/web/WebService.hpp"
#include "game/content/BundlePackages.hpp"
#include "game/foundation/NumberFormat.hpp"

namespace hm::game::content {

const reflect::TypeInfo& NetworkGameScript::staticType() {
    // The lambda runs once, at the first call, since its result initialises a static. describe is
    // applied to both loaders' builders, so their shared members are listed in one place.
    static const auto info = [] {
        reflect::TypeBuilder<NetworkGameScript> b("NetworkGameScript");
        return describe(b).build();
    }();
    return info;
}

const reflect::TypeInfo& playGameScript::staticType() {
    static const auto info = [] {
        reflect::TypeBuilder<playGameScript> b("playGameScript");
        return describe(b).build();
    }();
    return info;
}

void SceneBundleLoader::playGamePressed(int i) {
    // A game number outside the lists is a content error: refuse it instead of reading past them.
    if (i < 0 || static_cast<std::size_t>(i) >= url.size() ||
        static_cast<std::size_t>(i) >= sceneNames.size()) {
        world().log().error(loaderName() + ": no package for game " + std::to_string(i));
        return;
    }
    startRoutine(s(i));
}

void SceneBundleLoader::loadScene(std::string name) {
    // Looks under the same name that s keeps the bundle with. If there is none, the name is taken
    // as an ordinary scene of the world.
    auto bundle = world().service<BundlePackages>().get(loaderName());
    if (!bundle) {
        world().loadScene(name);
        return;
    }
    if (auto opened = openBundleScene(world(), *bundle, name); !opened) world().log().error(opened.error());
}

core::Routine SceneBundleLoader::s(int i) {
    auto& packages = world().service<BundlePackages>();
    if (!packages.get(loaderName())) {
        request_ = makeRequest(url[static_cast<std::size_t>(i)]);
        request_.send();
        loadingStart = true;
        co_await core::waitUntil([this] { return request_.isDone(); });
        // A request can finish without an error and still carry no bundle. That counts as a
        // failure too, and as the error text is then empty, the log names the URL instead.
        if (failed(request_) || !request_.assetBundle()) {
            world().log().info(request_.error().empty() ? std::string("no asset bundle at " + request_.url())
                                                        : request_.error());
            request_.dispose();
            request_ = {};
            loadingStart = false;
            co_return;
        }
        // The bundle goes to BundlePackages before the request is emptied, and later calls find it
        // there and send no request.
        packages.keep(loaderName(), request_.assetBundle());
        request_ = {};
    }
    loadingStart = false;
    const auto bundle = packages.get(loaderName());
    openNamedSceneFrom(world(), *bundle, sceneNames[static_cast<std::size_t>(i)],
                       [this](const std::string& name) { loadScene(name); });
}

void SceneBundleLoader::onUpdate() {
    // Both tests are needed: the flag covers the time of the wait, and valid() keeps an emptied
    // request from being asked for progress.
    if (!loadingStart || !request_.valid()) return;
    const float p = request_.downloadProgress();
    if (fg) fg->setFillAmount(p);
    if (fg2) fg2->setFillAmount(p);
    const std::string text = foundation::bundlePercentText(p);
    if (percent) percent->setText(text);
    if (percent2) percent2->setText(text);
}

void NetworkGameScript::onStart() {
    // The requests of this class carry the fixed version 1, so the cache is cleared first to have
    // the bundle fetched anew instead of taken from an earlier run.
    world().service<web::WebService>().clearBundleCache();
    playGamePressed(game);
}

web::WebRequest NetworkGameScript::makeRequest(const std::string& address) {
    return web::WebRequest::getAssetBundle(world(), address, 1);
}

void playGameScript::onCreate() {
    // The object must survive the change of scene that its own loading brings about.
    world().keepAlive(object());
}

void playGameScript::onStart() {
    playGamePressed(game);
}

web::WebRequest playGameScript::makeRequest(const std::string& address) {
    return web::WebRequest::getAssetBundle(world(), address, 3);
}

} // namespace hm::game::content
