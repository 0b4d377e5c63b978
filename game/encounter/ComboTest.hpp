#pragma once
// ComboTest: turns the player's visible body towards one of three aim points picked by the
// locomotion state (idle, walking, running) and keeps its lower spine aligned with that point.

#include "engine/core/Behaviour.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/core/Transform.hpp"

#include <vector>

namespace hm::game::encounter {

class ComboTest : public core::Behaviour {
    HM_COMPONENT(ComboTest)
public:
    ComboTest() { setHooks(LateUpdate); }
    ComboTest(const ComboTest&) = default;

    /// The player's visible body.
    core::Ref<core::SceneObject> Parent;
    /// The object carrying PlayerControl.
    core::Ref<core::SceneObject> MainCamera;
    /// Aim points for states 0 idle, 1 walking, 2 running.
    std::vector<core::Ref<core::Transform>> target;
    /// The state last read.
    int state = 0;
    core::Ref<core::Transform> lowerSpine;

    void onLateUpdate() override;
};

} // namespace hm::game::encounter
