#pragma once
// RenderSettings: a scene's look as a whole — ambient light and distance fog. Put one on any
// object of the scene; the render scene uses the first that became active and enabled.

#include "engine/core/Behaviour.hpp"

#include <glm/glm.hpp>

namespace hm::core {
class World;
} // namespace hm::core

namespace hm::render {

enum class FogMode : int { Linear = 1, Exponential = 2, ExponentialSquared = 3 };

/// A scene's look (ranges in RenderSettings' reflection).
struct RenderSettingsValues {
    /// Light that reaches every surface from everywhere, RGBA (above 1 for a bright scene).
    glm::vec4 ambientLight{0.2f, 0.2f, 0.2f, 1.0f};
    /// Whether distance fog is drawn.
    bool fog = false;
    /// Colour surfaces fade into with distance, RGBA 0..1; also the sky while fog is on.
    glm::vec4 fogColor{0.5f, 0.5f, 0.5f, 1.0f};
    FogMode fogMode = FogMode::ExponentialSquared;
    /// Density of the exponential modes, per metre.
    float fogDensity = 0.01f;
    /// Linear mode: fog starts at this distance from the camera, metres.
    float fogStartDistance = 0.0f;
    /// Linear mode: surfaces at this distance or farther are all fog, metres. An end at or
    /// before the start is a hard edge at the end.
    float fogEndDistance = 300.0f;
};

class RenderSettings : public core::Behaviour {
    HM_COMPONENT(RenderSettings)
public:
    using Settings = RenderSettingsValues;
    RenderSettings();

    const Settings& settings() const { return settings_; }
    const glm::vec4& ambientLight() const { return settings_.ambientLight; }
    void setAmbientLight(const glm::vec4& rgba);
    bool fog() const { return settings_.fog; }
    void setFog(bool on) { settings_.fog = on; }
    const glm::vec4& fogColor() const { return settings_.fogColor; }
    void setFogColor(const glm::vec4& rgba);
    FogMode fogMode() const { return settings_.fogMode; }
    void setFogMode(FogMode mode);
    float fogDensity() const { return settings_.fogDensity; }
    void setFogDensity(float perMetre);
    float fogStartDistance() const { return settings_.fogStartDistance; }
    void setFogStartDistance(float metres);
    float fogEndDistance() const { return settings_.fogEndDistance; }
    void setFogEndDistance(float metres);

    /// How much of a surface at `distance` metres stays visible: 1 = no fog, 0 = all fog.
    /// [Range: 0..1]
    float visibility(float distance) const;

    /// The scene's look in force: the first active, enabled settings, or null.
    static RenderSettings* find(core::World& world);

    void onActivate() override;
    void onDeactivate() override;

private:
    Settings settings_;
};

} // namespace hm::render
