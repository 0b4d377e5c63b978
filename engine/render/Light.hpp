#pragma once
// Light: a light source on its object (directional, point or spot), switched with its enabled
// flag. It joins the render scene while active and enabled; which lights reach a view, and how
// many, is the render scene's choice (RenderScene::lightsFor).

#include "engine/core/Behaviour.hpp"

#include <glm/glm.hpp>

namespace hm::render {

enum class LightType : int { Directional = 0, Point = 1, Spot = 2 };

/// A light's scene-set values (ranges in Light's reflection).
struct LightSettings {
    LightType type = LightType::Point;
    /// Brightness multiplier; 0 is dark.
    float intensity = 1.0f;
    /// RGBA 0..1.
    glm::vec4 color{1.0f};
    /// Reach of point and spot lights, metres.
    float range = 10.0f;
    /// Full cone angle of a spot light, degrees.
    float spotAngle = 30.0f;
    /// Whether it casts shadows (within the shadow distance, RenderScene::shadowDistance()).
    bool shadows = false;
};

class Light : public core::Behaviour {
    HM_COMPONENT(Light)
public:
    using Type = LightType;
    using Settings = LightSettings;
    Light();

    const Settings& settings() const { return settings_; }
    Type type() const { return settings_.type; }
    void setType(Type type);
    float intensity() const { return settings_.intensity; }
    void setIntensity(float intensity);
    const glm::vec4& color() const { return settings_.color; }
    void setColor(const glm::vec4& rgba);
    float range() const { return settings_.range; }
    void setRange(float metres);
    float spotAngle() const { return settings_.spotAngle; }
    void setSpotAngle(float degrees);
    bool shadows() const { return settings_.shadows; }
    void setShadows(bool on) { settings_.shadows = on; }

    /// True when it lights anything: enabled, active, and intensity above 0.
    bool isLit() const { return isActiveAndEnabled() && settings_.intensity > 0.0f; }

    void onActivate() override;
    void onDeactivate() override;

private:
    Settings settings_;
};

} // namespace hm::render
