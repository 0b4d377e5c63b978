/*
 * Hands the registry two component types and two asset types, the assets under their kind names.
 */
#include "engine/anim/Register.hpp"

#include "engine/anim/Animator.hpp"
#include "engine/anim/ClipPlayer.hpp"

namespace hm::anim {

void registerTypes(reflect::Registry& r) {
    r.add<ClipPlayer>();
    r.add<Animator>();
    r.addAsset<AnimationClip>("clip");
    r.addAsset<AnimatorController>("controller");
}

} // namespace hm::anim
