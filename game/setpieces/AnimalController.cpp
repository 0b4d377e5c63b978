/*
 * Moves an animal between the children of a shared container and keeps its animation and agent
 * speed in step. Start picks the first target; after that newState drives a loop: the update
 * applies the state and starts a States() routine, which waits, draws again and raises newState
 * for a later frame. Each routine makes one draw and ends.
 */
#include "game/setpieces/AnimalController.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"

namespace hm::game::setpieces {

const reflect::TypeInfo& AnimalController::staticType() {
    static const auto info = reflect::TypeBuilder<AnimalController>("AnimalController")
                                 .field("currentState", &AnimalController::currentState)
                                 .field("newState", &AnimalController::newState)
                                 .field("target", &AnimalController::target)
                                 .field("TargetContainer", &AnimalController::TargetContainer)
                                 .field("targetsCount", &AnimalController::targetsCount)
                                 .field("currentTarget", &AnimalController::currentTarget)
                                 .field("allowStopAnim", &AnimalController::allowStopAnim)
                                 .build();
    return info;
}

core::SceneObject* AnimalController::containerChild(int index) const {
    const core::SceneObject* container = TargetContainer.get();
    // The negative test comes before the cast, which would turn -1 into a huge unsigned index. A
    // null result means that there is no such child.
    if (!container || index < 0 || static_cast<std::size_t>(index) >= container->childCount()) return nullptr;
    return &container->child(static_cast<std::size_t>(index));
}

void AnimalController::play(const char* state, float agentSpeed) {
    // Animator and agent are each optional: an object with only one of them still gets that half
    // of the change.
    if (anim) anim->play(state, 0, 0.0f);
    if (agent) agent->setSpeed(agentSpeed);
}

void AnimalController::onStart() {
    TargetContainer.reset(world().find("TargetContainer"));
    agent.reset(object().getComponent<nav::NavAgent>());
    anim.reset(object().getComponent<anim::Animator>());
    play("walk", 1.0f);
    if (TargetContainer) targetsCount += static_cast<int>(TargetContainer->childCount());
    currentTarget = world().random().range(0, targetsCount);
    target.reset(containerChild(currentTarget));
    if (!target) {
        world().log().warning("AnimalController '" + object().name() +
                              "': \"TargetContainer\" has no children to roam between");
        return;
    }
    if (agent) agent->setDestination(target->transform().position());
}

void AnimalController::onUpdate() {
    const core::SceneObject* goal = target.get();
    // A moving target is followed.
    if (goal && agent) agent->setDestination(goal->transform().position());
    // The flag is lowered before the next routine starts, and that routine raises it only after
    // its wait, so one draw is pending at a time.
    if (newState) {
        applyState();
        newState = false;
        startRoutine(States());
    }
    // Runs after applyState(), so an animal that draws a target it already stands within 1.5 m of
    // goes back to idle in the same frame. States 2 and 3 are left out because they do not travel.
    if ((currentState == 0 || currentState == 1) && goal &&
        glm::length(goal->transform().position() - transform().position()) < kArrival) {
        world().log().info("reached destination");
        if (allowStopAnim) {
            play("idle", 0.0f);
            allowStopAnim = false;
        }
    }
}

void AnimalController::applyState() {
    switch (currentState) {
    case 0:
        play("run", 3.0f);
        allowStopAnim = true;
        break;
    case 1:
        play("walk", 1.0f);
        allowStopAnim = true;
        break;
    case 3:
        play("eat", 0.0f);
        break;
    default:
        play("idle", 0.0f);
        break;
    }
}

core::Routine AnimalController::States() {
    co_await core::waitSeconds(kPickInterval);
    auto& rnd = world().random();
    currentState = rnd.range(0, 2);
    currentTarget = rnd.range(0, targetsCount);
    // Only a valid child replaces the target and raises newState; otherwise the old target stays
    // and no new state is applied.
    if (core::SceneObject* next = containerChild(currentTarget)) {
        target.reset(next);
        newState = true;
        if (agent) agent->setDestination(next->transform().position());
    }
}

} // namespace hm::game::setpieces
