#include "render/Light.hpp"

#include "core/SceneObject.hpp"
#include "reflect/TypeInfo.hpp"

namespace hm {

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
    : Behaviour(other), type(other.type), intensity(other.intensity), color(other.color), range(other.range),
      spotAngle(other.spotAngle), shadows(other.shadows) {
    setHooks(None);
}

} // namespace hm
