/*
 * Turns the player's contact with the trigger into rain on or off. Stay and exit both go through
 * setRain(), which drives the particle effect and, for outdoor zones, the Rainy flag that
 * RainMaterialParameter reads on its updates. The zone keeps no record of who is inside; it simply
 * repeats the request on each stay call.
 */
#include "game/setpieces/RainCameraTrigger.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "game/setpieces/RainMaterialParameter.hpp"

namespace hm::game::setpieces {

const reflect::TypeInfo& RainCameraTrigger::staticType() {
    static const auto info = reflect::TypeBuilder<RainCameraTrigger>("RainCameraTrigger")
                                 .field("CameraRain", &RainCameraTrigger::CameraRain)
                                 .field("PlayerMaterial", &RainCameraTrigger::PlayerMaterial)
                                 .field("outdoor", &RainCameraTrigger::outdoor)
                                 .build();
    return info;
}

void RainCameraTrigger::onStart() {
    if (!outdoor) return;
    // These lookups replace any references the scene has set on an outdoor zone.
    CameraRain.reset(world().find("Rain"));
    PlayerMaterial.reset(world().find("RainMaterialParameterControl"));
    if (auto* rain = CameraRain ? CameraRain->getComponent<render::ParticleSystem>() : nullptr) rain->stop();
}

void RainCameraTrigger::setRain(bool on) {
    if (auto* rain = CameraRain ? CameraRain->getComponent<render::ParticleSystem>() : nullptr) {
        // Playing an effect that already plays continues it.
        if (on)
            rain->play();
        else
            rain->stop();
    }
    // Other zones leave Rainy as it was, so being in one neither starts the wetting nor ends it.
    if (!outdoor) return;
    if (auto* wet = PlayerMaterial ? PlayerMaterial->getComponent<RainMaterialParameter>() : nullptr)
        wet->Rainy = on;
}

void RainCameraTrigger::onTriggerStay(physics::Collider& other) {
    if (other.object().compareTag("Player")) setRain(true);
}

void RainCameraTrigger::onTriggerExit(physics::Collider& other) {
    if (other.object().compareTag("Player")) setRain(false);
}

} // namespace hm::game::setpieces
