#pragma once
// thirdperson: a character seen from behind, walking relative to its own facing, jumping,
// attacking with two attacks and aiming, followed by an orbiting camera on a spring-arm boom.
//
// The character object carries an Animator, a CharacterController and six behaviours:
// PlayerInput (the controls, read once per frame), Movement, Combat, Jumping, AimingController
// and Aiming. The camera rig carries Orbit and the kit's SpringArm, with the camera as the arm's
// child. Who writes what, and when in the frame (engine/core/Behaviour.hpp):
//
//   update (step 4)   PlayerInput  reads the controls the first time anyone asks in a frame, so
//                                  the order of the components on the object does not matter
//                     Combat       sets the animator trigger "Attack" or "Ability"
//                     Movement     moves the character mover; sets "InputX", "InputY", "IsInAir"
//                     AimingController  on key F: the boom length and Aiming on or off
//   animate (step 6)  the attack clips' events call Combat.SetAttackStart / SetAttackEnd
//   late (step 7)     Aiming       turns the character towards the camera's yaw
//                     Orbit        turns the rig by the mouse and places it at the target point
//                     SpringArm    (after Orbit: list it after Orbit on the rig) puts the camera
//                                  at the boom's length, pulled in by what the boom hits
//
// ExitToMenu, anywhere in the scene, takes the player back to the menu on Escape.
//
// Units: metres, seconds, degrees. Movement is in the character's own axes (+Z forward, +X
// right); the character never turns except while Aiming is on.

#include "engine/reflect/Registry.hpp"

namespace hm::game::thirdperson {

/// Adds every third-person component to `r`.
void registerTypes(reflect::Registry& r);

} // namespace hm::game::thirdperson
