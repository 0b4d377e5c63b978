#pragma once
// UVW_Animated: scrolls a texture of its object's renderer (water, lava, a conveyor) by
// `uvAnimationRate` texture widths per second, after all per-frame updates. The offset keeps
// running while the renderer is disabled and is written, with the "_EMISSION" keyword on, to the
// renderer's own copy of the material in slot `materialIndex` whenever the renderer is enabled.

#include "engine/core/Behaviour.hpp"

#include <glm/glm.hpp>
#include <string>

namespace hm::game::setpieces {

class UVW_Animated : public core::Behaviour {
    HM_COMPONENT(UVW_Animated)
public:
    UVW_Animated() { setHooks(LateUpdate); }
    UVW_Animated(const UVW_Animated&) = default;

    /// Slot of the renderer's material whose texture scrolls.
    int materialIndex = 0;
    /// Offset change per second, texture widths.
    glm::vec2 uvAnimationRate{1.0f, 0.0f};
    /// The texture property that scrolls.
    std::string textureName = "_MainTex";

    /// The offset so far, texture widths.
    glm::vec2 offset() const { return uvOffset; }

    void onLateUpdate() override;

private:
    glm::vec2 uvOffset{0.0f};
};

} // namespace hm::game::setpieces
