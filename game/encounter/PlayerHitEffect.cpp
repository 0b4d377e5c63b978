#include "encounter/PlayerHitEffect.hpp"

#include "core/SceneObject.hpp"
#include "reflect/TypeInfo.hpp"
#include "ui/Graphic.hpp"

namespace hm::game::encounter {

const reflect::TypeInfo& PlayerHitEffect::staticType() {
    static const auto info = reflect::TypeBuilder<PlayerHitEffect>("PlayerHitEffect")
                                 .field("intensity", &PlayerHitEffect::intensity)
                                 .build();
    return info;
}

void PlayerHitEffect::onUpdate() {
    SceneObject* parent = object().parent();
    if (!parent) return;
    if (auto* image = parent->getComponent<ui::Image>()) image->color = {1.0f, 1.0f, 1.0f, intensity};
}

} // namespace hm::game::encounter
