/*
 * Brings a level into play and takes the player out of it again. Start settles the movement mode,
 * the rig and VR in that order; after that each frame only looks for Escape, which runs the same
 * exit that is registered as an operation. The exit turns VR off, fires the interstitial and asks
 * the catalogue for the menu, logging an error for a missing interstitial or menu scene.
 */
#include "game/frontend/StageManager.hpp"

#include "engine/catalogue/Catalogue.hpp"
#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "engine/input/Input.hpp"
#include "engine/prefs/Prefs.hpp"
#include "game/ads/AdMobInterstitial.hpp"
#include "game/foundation/PrefKeys.hpp"

namespace hm::game::frontend {

const reflect::TypeInfo& StageManager::staticType() {
    using T = StageManager;
    static const auto info = reflect::TypeBuilder<T>("StageManager")
                                 .field("_scene", &T::_scene)
                                 .field("FirstPersonPlayer", &T::FirstPersonPlayer)
                                 .field("debugMoveMode", &T::debugMoveMode)
                                 .operation("backToMainMenu", &T::backToMainMenu)
                                 .build();
    return info;
}

void StageManager::onStart() {
    // Stored before the rig is activated, so whatever reads the mode on activation finds this
    // level's value.
    if (debugMoveMode != -1)
        world().service<prefs::Prefs>().setInt(std::string(foundation::prefkeys::kMoveMode), debugMoveMode);
    if (FirstPersonPlayer) FirstPersonPlayer->setActive(true);
    EnableVR();
}

void StageManager::onUpdate() {
    if (world().service<input::Input>().getKeyDown("Escape")) backToMainMenu();
}

void StageManager::backToMainMenu() {
    DisableVR();

    // Every level carries the interstitial; a level made without one still lets the player out.
    core::SceneObject* holder = world().find("AdMobInterstitial");
    // A missing object and an object without the component both end as null and share one log
    // line.
    auto* interstitial = holder ? holder->getComponent<ads::AdMobInterstitial>() : nullptr;
    if (interstitial)
        interstitial->fireInterstitial();
    else
        world().log().error("StageManager: the level has no \"AdMobInterstitial\" to fire");

    // Checked last, so without a valid menu scene the level stays on screen although VR has been
    // switched off already.
    if (!_scene || !_scene->runtimeKeyIsValid()) {
        world().log().error("StageManager on '" + object().name() + "' has no menu scene to go back to");
        return;
    }
    // Not kept: the catalogue replaces this scene (and this component) once the menu has loaded.
    (void)world().service<catalogue::Catalogue>().loadScene(*_scene, core::LoadMode::Single, true, 100);
}

} // namespace hm::game::frontend
