#pragma once
// Movement: walks the character mover along the stick relative to the character's own facing,
// jumps, and falls; feeds the animator "InputX", "InputY" (the stick, -1..1) and "IsInAir".
//
// On the ground the velocity is set afresh every frame from the stick (no acceleration: a
// released stick stops the character at once) and "Jump" held sets the upward speed, so a held
// jump relaunches on every frame that starts grounded. In the air the velocity keeps what it had
// when the character left the ground (no air control) while gravity pulls it down. During an
// attack the mover is not called at all and the locomotion parameters are held.

#include "engine/anim/Animator.hpp"
#include "engine/core/Behaviour.hpp"
#include "engine/core/Ref.hpp"
#include "engine/physics/CharacterController.hpp"

#include <glm/glm.hpp>

namespace hm::game::thirdperson {

class Combat;
class PlayerInput;

class Movement : public core::Behaviour {
    HM_COMPONENT(Movement)
public:
    Movement() { setHooks(Update); }

    /// Metres per second squared, downwards.
    float gravity = 10.0f;
    /// Metres per second, upwards, at the jump.
    float jumpSpeed = 4.0f;
    /// Metres per second at full stick.
    float MaxSpeed = 10.0f;

    void onStart() override;
    void onUpdate() override;

private:
    void move(float dt);
    void attackStop();

    core::Ref<anim::Animator> _animator;
    core::Ref<PlayerInput> _playerInput;
    core::Ref<Combat> _combat;
    core::Ref<physics::CharacterController> _characterController;
    glm::vec2 lastMovementInput{0.0f};
    /// The velocity being applied, metres per second, world space.
    glm::vec3 moveDirection{0.0f};
    /// Taken off both locomotion parameters every frame of an attack; scene-set, 0 by default.
    float DecelerationOnStop = 0.0f;
};

} // namespace hm::game::thirdperson
