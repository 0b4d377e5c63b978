/*
 * Copies an animated number into the alpha of the parent's image on each update, doing nothing
 * without a parent or image.
 */
#include "game/encounter/PlayerHitEffect.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/ui/Graphic.hpp"

namespace hm::game::encounter {

const reflect::TypeInfo& PlayerHitEffect::staticType() {
    static const auto info = reflect::TypeBuilder<PlayerHitEffect>("PlayerHitEffect")
                                 .field("intensity", &PlayerHitEffect::intensity)
                                 .build();
    return info;
}

void PlayerHitEffect::onUpdate() {
    core::SceneObject* parent = object().parent();
    if (!parent) return;
    // Red, green and blue are rewritten to 1 as well, so a tint set elsewhere on this image does
    // not last.
    if (auto* image = parent->getComponent<ui::Image>()) image->color = {1.0f, 1.0f, 1.0f, intensity};
}

} // namespace hm::game::encounter
