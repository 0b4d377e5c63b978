#pragma once
// RainCameraTrigger: a rain zone, on an object with a trigger volume. While a collider tagged
// "Player" stays inside (checked every physics step) the rain effect of `CameraRain` plays — it
// rides with the camera, so the rain follows the player — and, for an `outdoor` zone, the
// surfaces get wet (`Rainy` on the RainMaterialParameter of `PlayerMaterial`). Leaving stops the
// rain and, outdoors, lets the surfaces dry.
//
// An outdoor zone finds its objects by name when it starts — "Rain" and
// "RainMaterialParameterControl" — and stops the rain there; any other zone uses the objects the
// scene gives it.

#include "engine/core/Behaviour.hpp"
#include "engine/core/Ref.hpp"
#include "engine/core/SceneObject.hpp"

namespace hm::game::setpieces {

class RainCameraTrigger : public core::Behaviour {
    HM_COMPONENT(RainCameraTrigger)
public:
    RainCameraTrigger() { setHooks(None); }
    RainCameraTrigger(const RainCameraTrigger&) = default;

    /// The object carrying the rain particle effect.
    core::Ref<core::SceneObject> CameraRain;
    /// The object carrying the RainMaterialParameter.
    core::Ref<core::SceneObject> PlayerMaterial;
    bool outdoor = false;

    void onStart() override;
    void onTriggerStay(physics::Collider& other) override;
    void onTriggerExit(physics::Collider& other) override;

private:
    void setRain(bool on);
};

} // namespace hm::game::setpieces
