/*
 * A single call at start gives the world the object and the delay, with no routine or per-frame
 * work here; timeToDestroy has to be set before the start to count.
 */
#include "game/setpieces/DestroyAfterTimeParticle.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"

namespace hm::game::setpieces {

const reflect::TypeInfo& DestroyAfterTimeParticle::staticType() {
    static const auto info = reflect::TypeBuilder<DestroyAfterTimeParticle>("DestroyAfterTimeParticle")
                                 .field("timeToDestroy", &DestroyAfterTimeParticle::timeToDestroy)
                                 .unit("s")
                                 .build();
    return info;
}

void DestroyAfterTimeParticle::onStart() {
    world().destroy(object(), timeToDestroy);
}

} // namespace hm::game::setpieces
