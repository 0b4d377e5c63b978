#pragma once
// CannonsManager: the player's ship's broadside. The on-screen fire button (through
// fireRightCannons()) or the space key fires every cannon at once; the button is then locked
// for 10 s. The space key fires even during a lock and starts a further one: each lock lifts
// 10 s after the broadside that started it, whatever came in between.

#include "engine/core/Behaviour.hpp"
#include "engine/core/Ref.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/ui/Selectable.hpp"

#include <memory>
#include <vector>

namespace hm::game::setpieces {

class CannonsManager : public core::Behaviour {
    HM_COMPONENT(CannonsManager)
public:
    CannonsManager() { setHooks(Update); }
    CannonsManager(const CannonsManager&) = default;

    /// Seconds the fire button stays locked after a broadside.
    static constexpr float kCooldown = 10.0f;

    /// The effect copied at each muzzle as it fires.
    std::shared_ptr<core::Template> MuzzleFlash;
    /// The ball copied at each muzzle; its root carries a Rigidbody (and normally CannonBall).
    std::shared_ptr<core::Template> CannonBallPref;
    /// The ball spawned last.
    core::Ref<core::SceneObject> CannonBall;
    /// The ship's cannons in firing order (see Broadside.hpp for their children).
    std::vector<core::Ref<core::SceneObject>> Cannons;
    /// Muzzle and aim point of the cannon handled last.
    core::Ref<core::SceneObject> CannonEnd;
    core::Ref<core::SceneObject> FireDirection;
    /// The on-screen fire button.
    core::Ref<ui::Button> FireRightCannons;
    /// Ready to fire.
    bool canShootRightCannons = true;

    /// Fires the broadside and locks the button, unless it is locked already.
    void fireRightCannons();

    void onUpdate() override;

private:
    core::Routine coolDown();
};

} // namespace hm::game::setpieces
