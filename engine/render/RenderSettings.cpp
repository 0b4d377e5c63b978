#include "engine/render/RenderSettings.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "engine/render/RenderScene.hpp"

#include <algorithm>
#include <cmath>

namespace hm::render {

const reflect::TypeInfo& RenderSettings::staticType() {
    using R = RenderSettings;
    static const auto info = reflect::TypeBuilder<R>("RenderSettings")
                                 .field("ambientLight", &R::ambientLight, &R::setAmbientLight)
                                 .atLeast(0.0)
                                 .field("fog", &R::fog, &R::setFog)
                                 .field("fogColor", &R::fogColor, &R::setFogColor)
                                 .range(0.0, 1.0)
                                 .field("fogMode", &R::fogMode, &R::setFogMode)
                                 .range(1, 3)
                                 .field("fogDensity", &R::fogDensity, &R::setFogDensity)
                                 .atLeast(0.0, "1/m")
                                 .field("fogStartDistance", &R::fogStartDistance, &R::setFogStartDistance)
                                 .atLeast(0.0, "m")
                                 .field("fogEndDistance", &R::fogEndDistance, &R::setFogEndDistance)
                                 .atLeast(0.0, "m")
                                 .build();
    return info;
}

RenderSettings::RenderSettings() {
    setHooks(None);
}

namespace {

bool acceptsAll(const core::Component& c, std::string_view field, const glm::vec4& v) {
    for (int i = 0; i < 4; ++i)
        if (!c.acceptsValue(field, v[i])) return false;
    return true;
}

} // namespace

void RenderSettings::setAmbientLight(const glm::vec4& rgba) {
    if (acceptsAll(*this, "ambientLight", rgba)) settings_.ambientLight = rgba;
}

void RenderSettings::setFogColor(const glm::vec4& rgba) {
    if (acceptsAll(*this, "fogColor", rgba)) settings_.fogColor = rgba;
}

void RenderSettings::setFogMode(FogMode mode) {
    if (acceptsValue("fogMode", static_cast<int>(mode))) settings_.fogMode = mode;
}

void RenderSettings::setFogDensity(float perMetre) {
    if (acceptsValue("fogDensity", perMetre)) settings_.fogDensity = perMetre;
}

void RenderSettings::setFogStartDistance(float metres) {
    if (acceptsValue("fogStartDistance", metres)) settings_.fogStartDistance = metres;
}

void RenderSettings::setFogEndDistance(float metres) {
    if (acceptsValue("fogEndDistance", metres)) settings_.fogEndDistance = metres;
}

float RenderSettings::visibility(float distance) const {
    const Settings& s = settings_;
    if (!s.fog) return 1.0f;
    const float d = std::max(distance, 0.0f);
    float v = 1.0f;
    switch (s.fogMode) {
    case FogMode::Linear: {
        const float span = s.fogEndDistance - s.fogStartDistance;
        // A zero or inverted span is a hard edge at the end distance, never a division by zero.
        v = span > 0.0f ? (s.fogEndDistance - d) / span : (d < s.fogEndDistance ? 1.0f : 0.0f);
        break;
    }
    case FogMode::Exponential:
        v = std::exp(-std::max(s.fogDensity, 0.0f) * d);
        break;
    case FogMode::ExponentialSquared: {
        const float x = std::max(s.fogDensity, 0.0f) * d;
        v = std::exp(-x * x);
        break;
    }
    }
    return std::clamp(v, 0.0f, 1.0f);
}

RenderSettings* RenderSettings::find(core::World& world) {
    auto* scene = world.findService<RenderScene>();
    return scene ? scene->look() : nullptr;
}

void RenderSettings::onActivate() {
    world().service<RenderScene>().add(*this);
}

void RenderSettings::onDeactivate() {
    if (auto* scene = world().findService<RenderScene>()) scene->remove(*this);
}

} // namespace hm::render
