#pragma once
// RainMaterialParameter: the wet-surface control, on the object named
// "RainMaterialParameterControl". While `Rainy` (the player stands in an outdoor rain zone) the
// metallic and smoothness of `RendMat`'s material rise by 0.05 per second toward the wet values;
// otherwise they fall at the same rate toward the dry ones. Each frame writes before it limits,
// so the value written at rest lies one frame's step beyond its target.

#include "engine/core/Behaviour.hpp"
#include "engine/core/Ref.hpp"
#include "engine/render/MeshRenderer.hpp"

namespace hm::game::setpieces {

class RainMaterialParameter : public core::Behaviour {
    HM_COMPONENT(RainMaterialParameter)
public:
    RainMaterialParameter() { setHooks(Update); }
    RainMaterialParameter(const RainMaterialParameter&) = default;

    /// Seconds a full ramp (0 to 1) takes: the values move by frame time / 20.
    static constexpr float kRampSeconds = 20.0f;

    /// The renderer whose own material is driven ("_Metallic" and "_Glossiness").
    core::Ref<render::MeshRenderer> RendMat;
    /// The current values.
    float TimeParam_Metalic = 0.0f;
    float TimeParam_Smooth = 0.0f;
    /// The wet values: upper limits while it rains.
    float WantedParam_M = 0.0f;
    float WantedParam_S = 0.0f;
    /// The dry values: lower limits otherwise.
    float EndWantedParam_M = 0.0f;
    float EndWantedParam_S = 0.0f;
    /// The player is in an outdoor rain zone.
    bool Rainy = false;

    void onUpdate() override;
};

} // namespace hm::game::setpieces
