#pragma once
// BulletScript: a short-lived ray bullet. Each frame it casts along its forward axis; a hit on
// level geometry ("LevelPart") leaves a decal, a hit on a target ("Dummie") bleeds, and any hit
// ends the bullet. It lives at most about 0.1 s.

#include "engine/core/Behaviour.hpp"
#include "engine/core/Ref.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/physics/Collision.hpp"

namespace hm::game::encounter {

class BulletScript : public core::Behaviour {
    HM_COMPONENT(BulletScript)
public:
    BulletScript() { setHooks(Update); }
    BulletScript(const BulletScript&) = default;

    /// Ray length, metres.
    float maxDistance = 1000000.0f;
    /// The decal copied onto walls (none: no decal and no blood).
    core::Ref<core::SceneObject> decalHitWall;
    /// How far in front of the surface the decal sits, metres.
    float floatInfrontOfWall = 0.0f;
    core::Ref<core::SceneObject> bloodEffect;
    /// Layers the ray ignores (bit n = layer n).
    int ignoreLayer = 0;

    /// The last hit of the ray.
    const physics::RaycastHit& lastHit() const { return hit; }

    void onUpdate() override;

private:
    physics::RaycastHit hit;
    bool expiryScheduled_ = false;
};

} // namespace hm::game::encounter
