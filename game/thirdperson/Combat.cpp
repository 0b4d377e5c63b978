/*
 * Turns attack presses into animator triggers, while a flag driven by the clips' events decides
 * whether presses are looked at. The animator and the input are looked up once at the start, and
 * without either of them nothing happens.
 */
#include "game/thirdperson/Combat.hpp"

#include "engine/core/Reflection.hpp"
#include "game/thirdperson/PlayerInput.hpp"

#include <string>

namespace hm::game::thirdperson {

const reflect::TypeInfo& Combat::staticType() {
    static const auto info = reflect::TypeBuilder<Combat>("Combat")
                                 .operation("SetAttackStart", &Combat::SetAttackStart)
                                 .operation("SetAttackEnd", &Combat::SetAttackEnd)
                                 .build();
    return info;
}

void Combat::onStart() {
    _animator = object().getComponent<anim::Animator>();
    _playerInput = object().getComponent<PlayerInput>();
}

void Combat::onUpdate() {
    // The flag rises at the clip's start event, not at the press that set the trigger.
    if (!_animator || !_playerInput || attackInProgress_) return;
    if (_playerInput->AttackInput())
        _animator->setTrigger(std::string(kAttackTrigger));
    else if (_playerInput->SpecialAttackInput())
        _animator->setTrigger(std::string(kSpecialAttackTrigger));
}

} // namespace hm::game::thirdperson
