/*
 * Describes a light's properties and their limits to the reflection system, stores new values in
 * settings_ once acceptsValue agrees, and adds the light to the world's RenderScene on activation
 * and removes it on deactivation.
 */
#include "engine/render/Light.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "engine/render/RenderScene.hpp"

namespace hm::render {

// The description is built on the first call and shared by later ones. The range 0..2 for type
// follows the enum order Directional, Point, Spot, so a new light type needs a wider range here.
// Intensity has a floor but no ceiling.
const reflect::TypeInfo& Light::staticType() {
    static const auto info = reflect::TypeBuilder<Light>("Light")
                                 .field("type", &Light::type, &Light::setType)
                                 .range(0, 2)
                                 .field("intensity", &Light::intensity, &Light::setIntensity)
                                 .atLeast(0.0)
                                 .field("color", &Light::color, &Light::setColor)
                                 .range(0.0, 1.0)
                                 .field("range", &Light::range, &Light::setRange)
                                 .atLeast(0.0, "m")
                                 .field("spotAngle", &Light::spotAngle, &Light::setSpotAngle)
                                 .range(1.0, 179.0, "deg")
                                 .field("shadows", &Light::shadows, &Light::setShadows)
                                 .build();
    return info;
}

Light::Light() {
    setHooks(None);
}

void Light::setType(Type type) {
    if (acceptsValue("type", static_cast<int>(type))) settings_.type = type;
}

void Light::setIntensity(float intensity) {
    if (acceptsValue("intensity", intensity)) settings_.intensity = intensity;
}

void Light::setColor(const glm::vec4& rgba) {
    // A refused component returns before anything is stored, so the colour changes as a whole or
    // not at all.
    for (int i = 0; i < 4; ++i)
        if (!acceptsValue("color", rgba[i])) return;
    settings_.color = rgba;
}

void Light::setRange(float metres) {
    if (acceptsValue("range", metres)) settings_.range = metres;
}

void Light::setSpotAngle(float degrees) {
    if (acceptsValue("spotAngle", degrees)) settings_.spotAngle = degrees;
}

void Light::onActivate() {
    world().service<RenderScene>().add(*this);
}

void Light::onDeactivate() {
    // Unlike onActivate, this copes with a world that has no RenderScene: there is then nothing to
    // remove the light from.
    if (auto* scene = world().findService<RenderScene>()) scene->remove(*this);
}

} // namespace hm::render
