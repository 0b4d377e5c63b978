/*
 * Drives a loading screen: at start it can first call operations on the advertising objects, then
 * it runs a routine that loads the scene reference and polls the load handle once a frame. The
 * handle's progress goes to the log, the text and the bar until the load succeeds or ends in
 * failure.
 */
#include "game/content/LEVEL_LOADING.hpp"

#include "engine/core/Reflection.hpp"
#include "game/foundation/NumberFormat.hpp"

namespace hm::game::content {

const reflect::TypeInfo& LEVEL_LOADING::staticType() {
    static const auto info = reflect::TypeBuilder<LEVEL_LOADING>("LEVEL_LOADING")
                                 .field("fireInterstitial", &LEVEL_LOADING::fireInterstitial)
                                 .field("levelToLoad", &LEVEL_LOADING::levelToLoad)
                                 .field("progressBar", &LEVEL_LOADING::progressBar)
                                 .field("progressBarText", &LEVEL_LOADING::progressBarText)
                                 .field("_scene", &LEVEL_LOADING::_scene)
                                 .build();
    return info;
}

// Finds the object by name and then the component by its type name, so the caller needs no header
// of the target class. Each failed lookup logs its own warning; when both succeed, the result is
// whatever the world's invoke returns.
bool invokeOnNamed(core::World& world, std::string_view objectName, std::string_view type,
                   std::string_view operation) {
    core::SceneObject* o = world.find(objectName);
    if (!o) {
        world.log().warning("No object named '" + std::string(objectName) + "'");
        return false;
    }
    core::Component* c = o->findComponentByTypeName(type);
    if (!c) {
        world.log().warning("'" + std::string(objectName) + "' has no " + std::string(type));
        return false;
    }
    return world.invoke(*c, operation);
}

void LEVEL_LOADING::onStart() {
    // Both banners are told to go before the interstitial is fired. The results are ignored, so a
    // missing object costs a warning and the scene load below still starts.
    if (fireInterstitial) {
        invokeOnNamed(world(), "AdMobBannerTop", "AdMobBannerTop", "DestroyBanner");
        invokeOnNamed(world(), "AdMobBannerBottom", "AdMobBannerBottom", "DestroyBanner");
        invokeOnNamed(world(), "AdMobInterstitial", "AdMobInterstitial", "fireInterstitial");
    }
    if (!levelToLoad.empty()) startRoutine(LoadAddresableScene());
}

core::Routine LEVEL_LOADING::LoadAddresableScene() {
    co_await core::waitFrame();
    if (!_scene) {
        world().log().error("LEVEL_LOADING on '" + object().name() + "' has no scene to load");
        co_return;
    }
    load_ = world().service<catalogue::Catalogue>().loadScene(*_scene, core::LoadMode::Single, true, 100);
    // Success ends the loop through its condition. A load that is done without success is caught
    // inside, because its status would keep the condition true for good.
    while (load_.status() != core::OperationStatus::Succeeded) {
        if (load_.isDone()) {
            // A failed load never succeeds; say why once instead of drawing the bar for ever.
            world().log().error("Scene load failed: " + load_.error());
            co_return;
        }
        // The value is a fraction: 0.5 is written as "50%", while the bar takes 0.5 unchanged as
        // its fill amount.
        const float q = load_.percentComplete();
        const std::string pct = foundation::formatGeneral(q * 100.0f) + "%";
        world().log().info("Loading progress: " + pct);
        if (progressBarText) progressBarText->setText(pct);
        if (progressBar) progressBar->setFillAmount(q);
        co_await core::waitFrame();
    }
}

} // namespace hm::game::content
