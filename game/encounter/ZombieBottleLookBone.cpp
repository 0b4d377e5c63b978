/*
 * Overwrites the spine bone's rotation with the target's Euler angles on each late update, and
 * leaves the bone alone if either reference is unset.
 */
#include "game/encounter/ZombieBottleLookBone.hpp"

#include "engine/core/Reflection.hpp"

namespace hm::game::encounter {

const reflect::TypeInfo& ZombieBottleLookBone::staticType() {
    static const auto info = reflect::TypeBuilder<ZombieBottleLookBone>("ZombieBottleLookBone")
                                 .field("targetLook", &ZombieBottleLookBone::targetLook)
                                 .field("lowerSpine", &ZombieBottleLookBone::lowerSpine)
                                 .build();
    return info;
}

// Running late matters: an earlier write would be replaced by the animated pose.
void ZombieBottleLookBone::onLateUpdate() {
    if (targetLook && lowerSpine) lowerSpine->setEulerAngles(targetLook->eulerAngles());
}

} // namespace hm::game::encounter
