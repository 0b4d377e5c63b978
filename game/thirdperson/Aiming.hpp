#pragma once
// Aiming: while enabled (AimingController turns it on and off), turns the character after every
// update towards the main camera's yaw: each frame it covers `turnspeed` × frame time of the
// remaining turn (all of it once that reaches 1), so it closes in quickly and never overshoots.
// Only the yaw is followed; the character stays upright whatever the camera's pitch.

#include "engine/core/Behaviour.hpp"
#include "engine/core/Ref.hpp"
#include "engine/core/Transform.hpp"

namespace hm::game::thirdperson {

class Aiming : public core::Behaviour {
    HM_COMPONENT(Aiming)
public:
    Aiming() { setHooks(LateUpdate); }

    /// Share of the remaining turn covered per second. [0 and up]
    float turnspeed = 15.0f;

    void onStart() override;
    void onLateUpdate() override;

private:
    /// The main camera's object, taken when the component starts.
    core::Ref<core::Transform> mainCamera;
};

} // namespace hm::game::thirdperson
