/*
 * Clears the ads away and then hands the menu over to its next state. The ad objects are found by
 * name on each call instead of being held as references.
 */
#include "game/frontend/MainMenuGo.hpp"

#include "engine/core/Reflection.hpp"
#include "game/ads/AdMobBannerBottom.hpp"
#include "game/ads/AdMobBannerTop.hpp"
#include "game/ads/AdMobInterstitial.hpp"
#include "game/frontend/MainMenu.hpp"

namespace hm::game::frontend {

const reflect::TypeInfo& MainMenuGo::staticType() {
    using T = MainMenuGo;
    static const auto info = reflect::TypeBuilder<T>("MainMenuGo")
                                 .field("newState", &T::newState)
                                 .operation("LoadLevel", &T::LoadLevel)
                                 .build();
    return info;
}

void MainMenuGo::LoadLevel() {
    core::World& w = world();
    // Each lookup tests the object and then its component, and a missing one is passed over, so a
    // scene without ads still reaches the state change below.
    if (core::SceneObject* o = w.find("AdMobBannerTop"))
        if (auto* top = o->getComponent<ads::AdMobBannerTop>()) top->DestroyBanner();
    if (core::SceneObject* o = w.find("AdMobBannerBottom"))
        if (auto* bottom = o->getComponent<ads::AdMobBannerBottom>()) bottom->DestroyBanner();
    if (core::SceneObject* o = w.find("AdMobInterstitial"))
        if (auto* interstitial = o->getComponent<ads::AdMobInterstitial>()) interstitial->fireInterstitial();
    showMenuState(w, newState);
}

} // namespace hm::game::frontend
