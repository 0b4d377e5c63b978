/*
 * Start schedules the bottle's removal, and a trigger contact with an "Explosions" object swaps
 * the bottle for its glass effect at once.
 */
#include "game/encounter/BottleExplosion.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "engine/physics/Collider.hpp"

namespace hm::game::encounter {

const reflect::TypeInfo& BottleExplosion::staticType() {
    static const auto info = reflect::TypeBuilder<BottleExplosion>("BottleExplosion")
                                 .field("GlassPref", &BottleExplosion::GlassPref)
                                 .build();
    return info;
}

void BottleExplosion::onStart() {
    world().destroy(object(), 5.0f);
}

void BottleExplosion::onTriggerEnter(physics::Collider& other) {
    // Two "Explosions" volumes met in one step must not shatter the same bottle twice.
    if (!other.object().compareTag("Explosions") || object().isDestroyRequested()) return;
    // Without a usable glass template the bottle still goes, only with no effect.
    if (GlassPref && GlassPref->root)
        world().spawn(*GlassPref, transform().position(), transform().rotation());
    // This request is what the guard above sees if a second volume reports the same bottle.
    world().destroy(object());
}

} // namespace hm::game::encounter
