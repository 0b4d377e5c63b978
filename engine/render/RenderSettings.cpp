/*
 * Computes how much of a surface distance fog leaves visible, and picks the settings component in
 * force in a world. The public fields are also registered by name for reflection, so values
 * outside their stated limits can reach visibility(), which handles them itself.
 */
#include "engine/render/RenderSettings.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"

#include <algorithm>
#include <cmath>

namespace hm::render {

const reflect::TypeInfo& RenderSettings::staticType() {
    static const auto info = reflect::TypeBuilder<RenderSettings>("RenderSettings")
                                 .field("ambientLight", &RenderSettings::ambientLight)
                                 .field("fog", &RenderSettings::fog)
                                 .field("fogColor", &RenderSettings::fogColor)
                                 .field("fogMode", &RenderSettings::fogMode)
                                 .field("fogDensity", &RenderSettings::fogDensity)
                                 .field("fogStartDistance", &RenderSettings::fogStartDistance)
                                 .field("fogEndDistance", &RenderSettings::fogEndDistance)
                                 .build();
    return info;
}

RenderSettings::RenderSettings() {
    setHooks(None);
}

// Copies field by field: a field added to the class but not listed here would silently start at
// its default in every copy.
RenderSettings::RenderSettings(const RenderSettings& other)
    : core::Behaviour(other), ambientLight(other.ambientLight), fog(other.fog), fogColor(other.fogColor),
      fogMode(other.fogMode), fogDensity(other.fogDensity), fogStartDistance(other.fogStartDistance),
      fogEndDistance(other.fogEndDistance) {
    setHooks(None);
}

float RenderSettings::visibility(float distance) const {
    if (!fog) return 1.0f;
    const float d = std::max(distance, 0.0f);
    float v = 1.0f;
    switch (fogMode) {
    case FogMode::Linear: {
        // With start 100 and end 300, a surface at 150 gives (300 - 150) / 200 = 0.75.
        const float span = fogEndDistance - fogStartDistance;
        // A zero or inverted span is a hard edge at the end distance, never a division by zero.
        v = span > 0.0f ? (fogEndDistance - d) / span : (d < fogEndDistance ? 1.0f : 0.0f);
        break;
    }
    case FogMode::Exponential:
        v = std::exp(-std::max(fogDensity, 0.0f) * d);
        break;
    case FogMode::ExponentialSquared: {
        // At density 0.01 and 50 m, x is 0.5 and v about 0.78; plain Exponential gives about 0.61
        // there.
        const float x = std::max(fogDensity, 0.0f) * d;
        v = std::exp(-x * x);
        break;
    }
    }
    // Linear mode leaves 0..1 by itself: above 1 before the start distance, negative past the end.
    return std::clamp(v, 0.0f, 1.0f);
}

RenderSettings* RenderSettings::find(core::World& world) {
    for (auto* s : world.findObjectsOfType<RenderSettings>())
        if (s->isActiveAndEnabled()) return s;
    return nullptr;
}

} // namespace hm::render
