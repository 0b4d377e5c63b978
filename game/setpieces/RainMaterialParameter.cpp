/*
 * Each update moves both values one step, writes them to the material and then limits them for the
 * current direction. Rainy picks that direction and is set from outside by RainCameraTrigger, so a
 * change turns the ramp around from wherever the values stand.
 */
#include "game/setpieces/RainMaterialParameter.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"

#include <algorithm>

namespace hm::game::setpieces {

const reflect::TypeInfo& RainMaterialParameter::staticType() {
    static const auto info = reflect::TypeBuilder<RainMaterialParameter>("RainMaterialParameter")
                                 .field("RendMat", &RainMaterialParameter::RendMat)
                                 .field("TimeParam_Metalic", &RainMaterialParameter::TimeParam_Metalic)
                                 .field("TimeParam_Smooth", &RainMaterialParameter::TimeParam_Smooth)
                                 .field("WantedParam_M", &RainMaterialParameter::WantedParam_M)
                                 .field("WantedParam_S", &RainMaterialParameter::WantedParam_S)
                                 .field("EndWantedParam_M", &RainMaterialParameter::EndWantedParam_M)
                                 .field("EndWantedParam_S", &RainMaterialParameter::EndWantedParam_S)
                                 .field("Rainy", &RainMaterialParameter::Rainy)
                                 .build();
    return info;
}

void RainMaterialParameter::onUpdate() {
    // A 0.02 s frame gives a step of 0.001, so rising from 0 to a wet value of 0.5 takes about 10
    // s.
    const float step = world().time().deltaTime / kRampSeconds;
    const float sign = Rainy ? 1.0f : -1.0f;
    TimeParam_Metalic += sign * step;
    TimeParam_Smooth += sign * step;
    // The values keep ramping without a renderer or material, so one assigned later gets the
    // current state.
    if (auto* renderer = RendMat.get())
        if (auto material = renderer->material()) {
            material->setFloat("_Metallic", TimeParam_Metalic);
            material->setFloat("_Glossiness", TimeParam_Smooth);
        }
    // With a wet value of 0.5 and a step of 0.001, each frame at rest writes 0.501 and then stores
    // 0.5 again. Without that limit the values would grow for as long as it rains.
    if (Rainy) {
        TimeParam_Metalic = std::min(TimeParam_Metalic, WantedParam_M);
        TimeParam_Smooth = std::min(TimeParam_Smooth, WantedParam_S);
    } else {
        TimeParam_Metalic = std::max(TimeParam_Metalic, EndWantedParam_M);
        TimeParam_Smooth = std::max(TimeParam_Smooth, EndWantedParam_S);
    }
}

} // namespace hm::game::setpieces
