#pragma once
// AnimationSpeeds: slows the zombie's idle, hit, death and sledgehammer clips when it starts.

#include "engine/anim/ClipPlayer.hpp"
#include "engine/core/Behaviour.hpp"
#include "engine/core/SceneObject.hpp"

namespace hm::game::encounter {

class AnimationSpeeds : public core::Behaviour {
    HM_COMPONENT(AnimationSpeeds)
public:
    AnimationSpeeds() { setHooks(None); }
    AnimationSpeeds(const AnimationSpeeds&) = default;

    void onStart() override;

private:
    core::Ref<anim::ClipPlayer> anim_;
};

} // namespace hm::game::encounter
