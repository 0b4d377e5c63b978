#pragma once
// Light: a light source on its object (directional, point or spot), switched with its enabled
// flag.

#include "engine/core/Behaviour.hpp"

#include <glm/glm.hpp>

namespace hm::render {

class Light : public core::Behaviour {
    HM_COMPONENT(Light)
public:
    enum class Type { Directional, Point, Spot };

    Light();
    Light(const Light& other);

    Type type = Type::Point;
    /// Brightness multiplier; 0 is dark. [Limit: >= 0]
    float intensity = 1.0f;
    /// RGBA 0..1.
    glm::vec4 color{1.0f};
    /// Reach of point and spot lights, metres. [Limit: >= 0]
    float range = 10.0f;
    /// Full cone angle of a spot light, degrees. [Limit: 1..179]
    float spotAngle = 30.0f;
    /// Whether it casts shadows (within the quality level's shadow distance).
    bool shadows = false;

    /// True when it lights anything: enabled, active, and intensity above 0.
    bool isLit() const { return isActiveAndEnabled() && intensity > 0.0f; }
};

} // namespace hm::render
