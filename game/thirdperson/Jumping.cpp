/*
 * Registers its one field and looks up three components of its own object once, at the start;
 * those added to the object afterwards are not picked up.
 */
#include "game/thirdperson/Jumping.hpp"

#include "engine/core/Reflection.hpp"
#include "game/thirdperson/Combat.hpp"
#include "game/thirdperson/PlayerInput.hpp"

namespace hm::game::thirdperson {

const reflect::TypeInfo& Jumping::staticType() {
    static const auto info =
        reflect::TypeBuilder<Jumping>("Jumping").field("isGrouned", &Jumping::isGrouned).build();
    return info;
}

void Jumping::onStart() {
    _animator = object().getComponent<anim::Animator>();
    _playerInput = object().getComponent<PlayerInput>();
    _combat = object().getComponent<Combat>();
}

} // namespace hm::game::thirdperson
