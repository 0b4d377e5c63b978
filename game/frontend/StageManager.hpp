#pragma once
// StageManager: on the object "StageManager" of every level. When the level starts it applies
// the level's override of the stored movement mode, activates the first-person rig and switches
// VR on; Escape (or Game.endGame()) takes the player back to the menu scene: VR off, the
// interstitial fired, the menu loaded from the catalogue in place of the level.
//
// Leaving does not wait for anything and can be asked for again while the level is still on
// screen: every request repeats the three steps.

#include "engine/catalogue/CatalogueReference.hpp"
#include "engine/core/Ref.hpp"
#include "engine/core/SceneObject.hpp"
#include "game/foundation/VrSwitch.hpp"

#include <memory>

namespace hm::game::frontend {

class StageManager : public foundation::VrSwitchBehaviour {
    HM_COMPONENT(StageManager)
public:
    StageManager() { setHooks(Update); }
    StageManager(const StageManager&) = default;

    /// The catalogue entry of the menu scene, loaded when the player leaves the level.
    std::shared_ptr<catalogue::CatalogueReference> _scene;
    /// The level's first-person rig; activated when the level starts.
    core::Ref<core::SceneObject> FirstPersonPlayer;
    /// Stored as "MoveMode" when the level starts, unless -1 (keep the menu's choice). The value
    /// stays stored for later levels too. An unset field is 0.
    int debugMoveMode = 0;

    /// Leaves the level: VR off, the interstitial, the menu scene.
    void backToMainMenu();

    void onStart() override;
    void onUpdate() override;
};

} // namespace hm::game::frontend
