#pragma once
// Orbit: on the camera rig. After every update it turns the rig by the mouse ("Mouse X" turns it
// about the target's up, "Mouse Y" tilts it about its own right, `rotationSpeed` degrees per unit
// of axis), places it `distance` metres back from the target point along its new forward axis and
// aims it at that point. The kit's SpringArm on the same rig, listed after Orbit, then sets the
// camera back along the boom.
//
// The tilt stops kMaxElevation short of straight up or down: past the pole the look-at would flip
// the view over. The mouse cursor is locked to the window's centre while the orbit is active and
// handed back as it was when the orbit goes (the menu after the scene needs its pointer).

#include "engine/app/Application.hpp"
#include "engine/core/Behaviour.hpp"
#include "engine/core/Ref.hpp"
#include "engine/core/Transform.hpp"

#include <glm/glm.hpp>
#include <optional>

namespace hm::game::thirdperson {

class Orbit : public core::Behaviour {
    HM_COMPONENT(Orbit)
public:
    /// Highest elevation of the view above or below the horizon, degrees.
    static constexpr float kMaxElevation = 80.0f;

    Orbit() { setHooks(LateUpdate); }

    /// The character.
    core::Ref<core::Transform> target;
    /// Metres from the target point to the rig.
    float distance = 0.0f;
    /// Degrees per unit of mouse axis.
    float rotationSpeed = 2.0f;
    /// From the target's position to the point the rig looks at, world metres.
    glm::vec3 targetOffcet{0.0f};
    /// Kept for scene files; the cursor is locked in any case.
    bool lockCursor = true;

    /// The point the rig looks at: the target's position plus `targetOffcet`.
    glm::vec3 TargetPostion() const;

    void onStart() override;
    void onActivate() override;
    void onLateUpdate() override;
    void onDeactivate() override;

private:
    void lockCursorNow();

    // The lock state found at the start, given back when the orbit goes.
    std::optional<app::Application::CursorLock> cursorBefore_;
};

} // namespace hm::game::thirdperson
