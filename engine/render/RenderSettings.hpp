#pragma once
// RenderSettings: a scene's look as a whole — ambient light and distance fog. Put one on any
// object of the scene; the window renderer uses the first active, enabled one it finds.

#include "engine/core/Behaviour.hpp"

#include <glm/glm.hpp>

namespace hm::render {

enum class FogMode : int { Linear = 1, Exponential = 2, ExponentialSquared = 3 };

class RenderSettings : public core::Behaviour {
    HM_COMPONENT(RenderSettings)
public:
    RenderSettings();
    RenderSettings(const RenderSettings& other);

    /// Light that reaches every surface from everywhere, RGBA 0..1.
    glm::vec4 ambientLight{0.2f, 0.2f, 0.2f, 1.0f};
    /// Whether distance fog is drawn.
    bool fog = false;
    /// Colour surfaces fade into with distance, RGBA 0..1; also the sky while fog is on.
    glm::vec4 fogColor{0.5f, 0.5f, 0.5f, 1.0f};
    FogMode fogMode = FogMode::ExponentialSquared;
    /// Density of the exponential modes, per metre. [Limit: >= 0]
    float fogDensity = 0.01f;
    /// Linear mode: fog starts at this distance from the camera, metres. [Limit: >= 0]
    float fogStartDistance = 0.0f;
    /// Linear mode: surfaces at this distance or farther are all fog, metres. [Limit: > start]
    float fogEndDistance = 300.0f;

    /// How much of a surface at `distance` metres stays visible: 1 = no fog, 0 = all fog.
    /// [Range: 0..1]
    float visibility(float distance) const;

    /// The first active, enabled settings in the open scenes, or null.
    static RenderSettings* find(core::World& world);
};

} // namespace hm::render
