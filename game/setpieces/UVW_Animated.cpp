/*
 * Each late update advances a running offset and then hands it to the material, provided the
 * renderer and the material are there.
 */
#include "game/setpieces/UVW_Animated.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "engine/render/MeshRenderer.hpp"

namespace hm::game::setpieces {

const reflect::TypeInfo& UVW_Animated::staticType() {
    static const auto info = reflect::TypeBuilder<UVW_Animated>("UVW_Animated")
                                 .field("materialIndex", &UVW_Animated::materialIndex)
                                 .range(0, 255)
                                 .field("uvAnimationRate", &UVW_Animated::uvAnimationRate)
                                 .unit("1/s")
                                 .field("textureName", &UVW_Animated::textureName)
                                 .build();
    return info;
}

void UVW_Animated::onLateUpdate() {
    // Scaled by frame time, so the speed does not follow the frame rate: a rate of 1 over 0.02 s
    // adds 0.02.
    uvOffset += uvAnimationRate * world().time().deltaTime;
    auto* renderer = object().getComponent<render::MeshRenderer>();
    if (!renderer || !renderer->enabled()) return;
    auto material = renderer->material(static_cast<std::size_t>(materialIndex));
    if (!material) return;
    // The material is fetched anew each frame, so keyword and offset reach whichever one now fills
    // the slot.
    material->enableKeyword("_EMISSION");
    material->setTextureOffset(textureName, uvOffset);
}

} // namespace hm::game::setpieces
