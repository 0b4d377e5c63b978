#include "engine/render/Light.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/SceneObject.hpp"

namespace hm::render {

const reflect::TypeInfo& Light::staticType() {
    static const auto info = reflect::TypeBuilder<Light>("Light")
                                 .field("type", &Light::type)
                                 .field("intensity", &Light::intensity)
                                 .field("color", &Light::color)
                                 .field("range", &Light::range)
                                 .field("spotAngle", &Light::spotAngle)
                                 .field("shadows", &Light::shadows)
                                 .build();
    return info;
}

Light::Light() {
    setHooks(None);
}

Light::Light(const Light& other)
    : core::Behaviour(other), type(other.type), intensity(other.intensity), color(other.color),
      range(other.range), spotAngle(other.spotAngle), shadows(other.shadows) {
    setHooks(None);
}

} // namespace hm::render
