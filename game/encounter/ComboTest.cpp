/*
 * Reads the locomotion state from PlayerControl each late update and uses it as an index into the
 * aim points. The body is turned towards the chosen point around the vertical axis only, and then
 * the lower spine takes over that point's full angles.
 */
#include "game/encounter/ComboTest.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "game/encounter/EncounterUtil.hpp"
#include "game/encounter/PlayerControl.hpp"

#include <algorithm>
#include <glm/gtc/quaternion.hpp>

namespace hm::game::encounter {

const reflect::TypeInfo& ComboTest::staticType() {
    static const auto info = reflect::TypeBuilder<ComboTest>("ComboTest")
                                 .field("Parent", &ComboTest::Parent)
                                 .field("MainCamera", &ComboTest::MainCamera)
                                 .field("target", &ComboTest::target)
                                 .field("state", &ComboTest::state)
                                 .field("lowerSpine", &ComboTest::lowerSpine)
                                 .build();
    return info;
}

void ComboTest::onLateUpdate() {
    auto* pc = MainCamera ? MainCamera->getComponent<PlayerControl>() : nullptr;
    if (!pc) return;
    state = pc->stateAnim;
    // A state without an aim point leaves the body and spine as they are.
    if (state < 0 || static_cast<std::size_t>(state) >= target.size()) return;
    core::Transform* t = target[static_cast<std::size_t>(state)].get();
    if (!t || !Parent) return;
    core::Transform& body = Parent->transform();
    const float dt = world().time().deltaTime;
    const glm::quat goal = detail::lookRotation(t->position() - body.position());
    // The factor is capped at 1 so the turn cannot overshoot. A frame of 0.005 s covers half the
    // angle, and one of 0.01 s or longer goes all the way.
    body.setRotation(glm::slerp(body.rotation(), goal, std::min(dt * 100.0f, 1.0f)));
    // Drops the tilt that a higher or lower aim point brings in, so the body stays upright.
    body.setEulerAngles({0.0f, body.eulerAngles().y, 0.0f});
    if (lowerSpine) lowerSpine->setEulerAngles(t->eulerAngles());
}

} // namespace hm::game::encounter
