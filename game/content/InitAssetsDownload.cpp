/*
 * Runs a start screen that gets one scene package by web request and opens a named scene from it.
 * onStart either waits for the OK button or goes straight on; both ways lead to playGamePressed,
 * which checks the game number and starts the loadFromUrl routine. The routine keeps the finished
 * bundle in the world's BundlePackages service, and loadScene takes it from there again. While the
 * routine waits, onUpdate reads the same request to draw the progress, guarded by loadingStart.
 */
#include "game/content/InitAssetsDownload.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/prefs/Prefs.hpp"
#include "game/content/BundlePackages.hpp"
#include "game/content/LEVEL_LOADING.hpp"
#include "game/foundation/NumberFormat.hpp"
#include "game/foundation/PrefKeys.hpp"

namespace hm::game::content {

namespace keys = hm::game::foundation::prefkeys;

const reflect::TypeInfo& InitAssetsDownload::staticType() {
    using T = InitAssetsDownload;
    static const auto info = reflect::TypeBuilder<T>("InitAssetsDownload")
                                 .field("url", &T::url)
                                 .field("sceneNames", &T::sceneNames)
                                 .field("game", &T::game)
                                 .field("LoaderImg", &T::LoaderImg)
                                 .field("LoaderText", &T::LoaderText)
                                 .field("RowInfo", &T::RowInfo)
                                 .field("RowOk", &T::RowOk)
                                 .field("RowLoader", &T::RowLoader)
                                 .field("BannerBottom", &T::BannerBottom)
                                 .field("debugFirstTime", &T::debugFirstTime)
                                 .field("debugVersion", &T::debugVersion)
                                 .field("currentVersion", &T::currentVersion)
                                 .field("debugNoDownload", &T::debugNoDownload)
                                 .field("debugSceneLoad", &T::debugSceneLoad)
                                 .field("bottomBanerActive", &T::bottomBanerActive)
                                 .operation("OkButton", &T::OkButton)
                                 .operation("playGamePressed", &T::playGamePressed)
                                 .operation("loadScene", &T::loadScene)
                                 .build();
    return info;
}

void InitAssetsDownload::onStart() {
    if (RowOk) RowOk->setActive(false);
    if (RowLoader) RowLoader->setActive(false);
    auto& prefs = world().service<prefs::Prefs>();
    // This wipes all preferences, not just the first-run flag; writing 1 afterwards makes the test
    // below take the notice branch whatever the default is.
    if (debugFirstTime) {
        prefs.deleteAll();
        prefs.setInt(std::string(keys::kFirstRun), 1);
    }
    DisableVR();
    if (prefs.getInt(std::string(keys::kFirstRun), keys::kFirstRunDefault) == 1) {
        if (RowInfo) RowInfo->setActive(true);
        if (RowOk) RowOk->setActive(true);
    } else {
        if (RowLoader) RowLoader->setActive(true);
        playGamePressed(game);
    }
}

void InitAssetsDownload::OkButton() {
    if (RowInfo) RowInfo->setActive(false);
    if (RowOk) RowOk->setActive(false);
    if (RowLoader) RowLoader->setActive(true);
    playGamePressed(game);
}

void InitAssetsDownload::playGamePressed(int i) {
    // This shortcut comes before the range check, so it works with empty lists. It calls the
    // world's loadScene and not this class's own, so the first-run flag keeps its value.
    if (debugNoDownload) {
        world().loadScene(debugSceneLoad);
        return;
    }
    // A game number outside the lists is a content error: refuse it instead of reading past them.
    if (i < 0 || static_cast<std::size_t>(i) >= url.size() ||
        static_cast<std::size_t>(i) >= sceneNames.size()) {
        world().log().error("InitAssetsDownload: no package for game " + std::to_string(i));
        return;
    }
    startRoutine(loadFromUrl(i));
}

void InitAssetsDownload::loadScene(std::string name) {
    // The flag is cleared here and not when OK is pressed, so a download that fails leaves it as
    // it was and the notice can show again at the next start.
    world().service<prefs::Prefs>().setInt(std::string(keys::kFirstRun), 0);
    // The name must match the one loadFromUrl keeps the bundle under. With no bundle kept, the
    // scene is loaded by name as an ordinary scene.
    auto bundle = world().service<BundlePackages>().get("InitAssetsDownload");
    if (!bundle) {
        world().loadScene(name);
        return;
    }
    if (auto opened = openBundleScene(world(), *bundle, name); !opened) world().log().error(opened.error());
}

core::Routine InitAssetsDownload::loadFromUrl(int i) {
    auto& packages = world().service<BundlePackages>();
    // A package that is already kept needs no request, and control goes straight to opening the
    // scene.
    if (!packages.get("InitAssetsDownload")) {
        currentVersion = debugVersion;
        // A negative debugVersion is raised to 0 before the cast; -1 would otherwise turn into
        // 4294967295. currentVersion keeps the unclamped number.
        www = web::WebRequest::getAssetBundle(world(), url[static_cast<std::size_t>(i)],
                                              static_cast<std::uint32_t>(std::max(0, debugVersion)));
        www.send();
        loadingStart = true;
        co_await core::waitUntil([this] { return www.isDone(); });
        if (!www.error().empty()) {
            world().log().info(www.error());
            www.dispose();
            www = {};
            loadingStart = false;
            co_return;
        }
        // The bundle has to be taken out before the next line replaces the request with an empty
        // one.
        packages.keep("InitAssetsDownload", www.assetBundle());
        www = {};
    }
    loadingStart = false;
    const auto bundle = packages.get("InitAssetsDownload");
    if (!bundle) co_return;
    // The callback leads back to this class's loadScene, so the first-run flag is cleared on this
    // path too.
    openNamedSceneFrom(world(), *bundle, sceneNames[static_cast<std::size_t>(i)],
                       [this](const std::string& name) { loadScene(name); });
}

void InitAssetsDownload::onUpdate() {
    if (!loadingStart || !www.valid()) return;
    const float p = www.downloadProgress();
    if (LoaderImg) LoaderImg->setFillAmount(p);
    // Rounding to two decimals before scaling gives whole percentages: 0.426 becomes 0.43 and then
    // 43. Formatting with 15 digits hides the binary error of the product, as 0.29 * 100 is
    // slightly below 29 in a double.
    const double r = foundation::roundHalfEven(static_cast<double>(p), 2) * 100.0;
    if (LoaderText) LoaderText->setText(foundation::formatGeneral(r, 15) + "%");
    if (r >= 1.0 && r < 3.0) {
        if (BannerBottom) BannerBottom->setActive(true);
        bottomBanerActive = true;
    }
    // bottomBanerActive is set when the banner is shown and dropped here, so DestroyBanner is
    // called once and not in every frame from 95 percent on.
    if (r >= 95.0 && bottomBanerActive) {
        if (BannerBottom)
            if (core::Component* c = BannerBottom->findComponentByTypeName("AdMobBannerBottom"))
                world().invoke(*c, "DestroyBanner");
        bottomBanerActive = false;
    }
}

} // namespace hm::game::content
