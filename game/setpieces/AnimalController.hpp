#pragma once
// AnimalController: an animal roaming between the shared targets of a level — the direct
// children of the object named "TargetContainer" — on its object's navigation agent, with its
// animator's states "walk", "run", "idle" and "eat".
//
// Every 20 s (plus the frame that applies it) the animal draws a gait, walk or run, and a
// target, and heads there; within 1.5 m of the target it plays "idle" and stops until the next
// draw. The scene may start an animal idling (2) or eating (3) for its first 20 s; after that it
// only walks or runs, and idles on arrival.
//
//   currentState  state   agent speed (m/s)  allowStopAnim  arrival check
//   0             "run"   3                  set            yes
//   1             "walk"  1                  set            yes
//   3             "eat"   0                  unchanged      no
//   anything else "idle"  0                  unchanged      no
//
// A container with no children leaves the animal standing where it is, with a warning.

#include "engine/anim/Animator.hpp"
#include "engine/core/Behaviour.hpp"
#include "engine/core/Ref.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/nav/NavAgent.hpp"

namespace hm::game::setpieces {

class AnimalController : public core::Behaviour {
    HM_COMPONENT(AnimalController)
public:
    AnimalController() { setHooks(Update); }
    AnimalController(const AnimalController&) = default;

    /// Seconds between two draws of gait and target.
    static constexpr float kPickInterval = 20.0f;
    /// An animal this close to its target (metres) has arrived.
    static constexpr float kArrival = 1.5f;

    /// The gait or pose: 0 run, 1 walk, 2 idle, 3 eat (any other value acts as idle).
    int currentState = 1;
    /// A state is waiting to be applied in the next frame.
    bool newState = true;
    /// The current roaming target, one of the container's children.
    core::Ref<core::SceneObject> target;
    /// Replaced when it starts by the object named "TargetContainer".
    core::Ref<core::SceneObject> TargetContainer;
    /// Number of the container's direct children, added when it starts to the scene's value.
    int targetsCount = 0;
    /// Index of the current target among the container's children.
    int currentTarget = 0;
    /// Arrival may still switch the animal to idle.
    bool allowStopAnim = true;

    void onStart() override;
    void onUpdate() override;

private:
    void applyState();
    core::Routine States();
    void play(const char* state, float agentSpeed);
    core::SceneObject* containerChild(int index) const;

    core::Ref<anim::Animator> anim;
    core::Ref<nav::NavAgent> agent;
};

} // namespace hm::game::setpieces
