#pragma once
// Combat: the two attacks. A press of mouse button 0 sets the animator trigger "Attack", a press
// of button 1 "Ability"; both in one frame set only "Attack", and a press while an attack is in
// progress is dropped (nothing is queued). Whether an attack is in progress is told by the
// attack clips themselves: their events call SetAttackStart() and SetAttackEnd(), so the
// controller's content decides when the character may move again.

#include "engine/anim/Animator.hpp"
#include "engine/core/Behaviour.hpp"
#include "engine/core/Ref.hpp"

#include <string_view>

namespace hm::game::thirdperson {

class PlayerInput;

class Combat : public core::Behaviour {
    HM_COMPONENT(Combat)
public:
    static constexpr std::string_view kAttackTrigger = "Attack";
    static constexpr std::string_view kSpecialAttackTrigger = "Ability";

    Combat() { setHooks(Update); }

    /// Between an attack clip's SetAttackStart and SetAttackEnd events.
    bool AttackInProgress() const { return attackInProgress_; }

    /// Called by the attack clips' events.
    void SetAttackStart() { attackInProgress_ = true; }
    void SetAttackEnd() { attackInProgress_ = false; }

    void onStart() override;
    void onUpdate() override;

private:
    core::Ref<anim::Animator> _animator;
    core::Ref<PlayerInput> _playerInput;
    bool attackInProgress_ = false;
};

} // namespace hm::game::thirdperson
