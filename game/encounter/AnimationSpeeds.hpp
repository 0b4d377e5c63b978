#pragma once
// AnimationSpeeds: slows the zombie's idle, hit, death and sledgehammer clips when it starts.

#include "anim/ClipPlayer.hpp"
#include "core/Behaviour.hpp"
#include "core/SceneObject.hpp"

namespace hm::game::encounter {

class AnimationSpeeds : public Behaviour {
    HM_COMPONENT(AnimationSpeeds)
public:
    AnimationSpeeds() { setHooks(None); }
    AnimationSpeeds(const AnimationSpeeds&) = default;

    void onStart() override;

private:
    Ref<anim::ClipPlayer> anim_;
};

} // namespace hm::game::encounter
