#include "encounter/BottleExplosion.hpp"

#include "core/World.hpp"
#include "physics/Collider.hpp"
#include "reflect/TypeInfo.hpp"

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

void BottleExplosion::onTriggerEnter(Collider& other) {
    // Two "Explosions" volumes met in one step must not shatter the same bottle twice.
    if (!other.object().compareTag("Explosions") || object().isDestroyRequested()) return;
    if (GlassPref && GlassPref->root)
        world().spawn(*GlassPref, transform().position(), transform().rotation());
    world().destroy(object());
}

} // namespace hm::game::encounter
