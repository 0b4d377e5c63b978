#pragma once
// ZombieBottleLookBone: keeps a thrower's lower spine turned like a target object, after the
// animation has posed it.

#include "engine/core/Behaviour.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/core/Transform.hpp"

namespace hm::game::encounter {

class ZombieBottleLookBone : public core::Behaviour {
    HM_COMPONENT(ZombieBottleLookBone)
public:
    ZombieBottleLookBone() { setHooks(LateUpdate); }
    ZombieBottleLookBone(const ZombieBottleLookBone&) = default;

    /// Whose world rotation is copied.
    core::Ref<core::Transform> targetLook;
    /// The lower-spine bone.
    core::Ref<core::Transform> lowerSpine;

    void onLateUpdate() override;
};

} // namespace hm::game::encounter
