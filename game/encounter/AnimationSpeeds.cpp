/*
 * Sets a fixed playback speed below 1 on six named clips of its object's clip player, once at
 * start.
 */
#include "game/encounter/AnimationSpeeds.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/SceneObject.hpp"

namespace hm::game::encounter {

const reflect::TypeInfo& AnimationSpeeds::staticType() {
    static const auto info = reflect::TypeBuilder<AnimationSpeeds>("AnimationSpeeds").build();
    return info;
}

void AnimationSpeeds::onStart() {
    anim_ = object().getComponent<anim::ClipPlayer>();
    if (!anim_) return;
    struct Speed {
        const char* clip;
        float speed;
    };
    static constexpr Speed kSpeeds[] = {{"Idle", 0.2f},    {"Idle2", 0.2f},     {"Hit", 0.7f},
                                        {"Death01", 0.5f}, {"AttackAxe", 0.5f}, {"Death22", 0.5f}};
    // A clip the player lacks is skipped, so a missing name does no harm. A speed of 0.2 makes an
    // idle last five times its normal length.
    for (const auto& s : kSpeeds)
        if (auto* state = anim_->find(s.clip)) state->setSpeed(s.speed);
}

} // namespace hm::game::encounter
