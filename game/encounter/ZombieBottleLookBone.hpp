#pragma once
// ZombieBottleLookBone: keeps a thrower's lower spine turned like a target object, after the
// animation has posed it.

#include "core/Behaviour.hpp"
#include "core/SceneObject.hpp"
#include "core/Transform.hpp"

namespace hm::game::encounter {

class ZombieBottleLookBone : public Behaviour {
    HM_COMPONENT(ZombieBottleLookBone)
public:
    ZombieBottleLookBone() { setHooks(LateUpdate); }
    ZombieBottleLookBone(const ZombieBottleLookBone&) = default;

    /// Whose world rotation is copied.
    Ref<Transform> targetLook;
    /// The lower-spine bone.
    Ref<Transform> lowerSpine;

    void onLateUpdate() override;
};

} // namespace hm::game::encounter
