#pragma once
// Jumping: holds the character's animator, input and combat for content that wants them; the
// jump itself is Movement's. `isGrouned` is kept for scene files and read by nothing.

#include "engine/anim/Animator.hpp"
#include "engine/core/Behaviour.hpp"
#include "engine/core/Ref.hpp"

namespace hm::game::thirdperson {

class Combat;
class PlayerInput;

class Jumping : public core::Behaviour {
    HM_COMPONENT(Jumping)
public:
    Jumping() { setHooks(None); }

    bool isGrouned = false;

    void onStart() override;

private:
    core::Ref<anim::Animator> _animator;
    core::Ref<PlayerInput> _playerInput;
    core::Ref<Combat> _combat;
};

} // namespace hm::game::thirdperson
