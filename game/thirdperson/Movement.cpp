/*
 * Each frame either moves the character or, during an attack, only writes the animator's stick
 * parameters. `moveDirection` carries the velocity from one frame to the next, which is what makes
 * a jump an arc. The components are looked up at the start, and each path does without those that
 * are missing.
 */
#include "game/thirdperson/Movement.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "game/thirdperson/Combat.hpp"
#include "game/thirdperson/PlayerInput.hpp"

namespace hm::game::thirdperson {

const reflect::TypeInfo& Movement::staticType() {
    static const auto info = reflect::TypeBuilder<Movement>("Movement")
                                 .field("gravity", &Movement::gravity)
                                 .unit("m/s²")
                                 .field("jumpSpeed", &Movement::jumpSpeed)
                                 .unit("m/s")
                                 .field("MaxSpeed", &Movement::MaxSpeed)
                                 .unit("m/s")
                                 .field("DecelerationOnStop", &Movement::DecelerationOnStop)
                                 .build();
    return info;
}

void Movement::onStart() {
    _animator = object().getComponent<anim::Animator>();
    _playerInput = object().getComponent<PlayerInput>();
    _combat = object().getComponent<Combat>();
    _characterController = object().getComponent<physics::CharacterController>();
}

void Movement::onUpdate() {
    if (!_animator) return;
    // `moveDirection` is untouched meanwhile, so a character still in the air afterwards goes on
    // with the velocity it had.
    if (_combat && _combat->AttackInProgress())
        attackStop();
    else
        move(world().time().deltaTime);
}

void Movement::move(float dt) {
    if (!_characterController || !_playerInput) return;
    const glm::vec2 input = _playerInput->MovementInput();
    const bool grounded = _characterController->isGrounded();
    if (grounded) {
        moveDirection = transform().transformDirection({input.x, 0.0f, input.y}) * MaxSpeed;
        // With the default 4 m/s and gravity 10, the jump peaks at about 0.8 m.
        if (_playerInput->JumpInput()) moveDirection.y = jumpSpeed;
    }
    // On the ground the velocity was set afresh just above, so the fall speed does not build up
    // from frame to frame.
    moveDirection.y -= gravity * dt;
    _characterController->move(moveDirection * dt);
    _animator->setFloat("InputX", input.x);
    _animator->setFloat("InputY", input.y);
    // `grounded` was read before the move, so the frame that takes off still reports being on the
    // ground.
    _animator->setBool("IsInAir", !grounded);
}

void Movement::attackStop() {
    lastMovementInput -= glm::vec2(DecelerationOnStop, DecelerationOnStop);
    _animator->setFloat("InputX", lastMovementInput.x);
    _animator->setFloat("InputY", lastMovementInput.y);
}

} // namespace hm::game::thirdperson
