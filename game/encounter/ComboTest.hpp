#pragma once
// ComboTest: turns the player's visible body towards one of three aim points picked by the
// locomotion state (idle, walking, running) and keeps its lower spine aligned with that point.

#include "core/Behaviour.hpp"
#include "core/SceneObject.hpp"
#include "core/Transform.hpp"

#include <vector>

namespace hm::game::encounter {

class ComboTest : public Behaviour {
    HM_COMPONENT(ComboTest)
public:
    ComboTest() { setHooks(LateUpdate); }
    ComboTest(const ComboTest&) = default;

    /// The player's visible body.
    Ref<SceneObject> Parent;
    /// The object carrying PlayerControl.
    Ref<SceneObject> MainCamera;
    /// Aim points for states 0 idle, 1 walking, 2 running.
    std::vector<Ref<Transform>> target;
    /// The state last read.
    int state = 0;
    Ref<Transform> lowerSpine;

    void onLateUpdate() override;
};

} // namespace hm::game::encounter
