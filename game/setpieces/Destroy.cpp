/*
 * Hands the object and its delay to the world in one call at start, so the component runs no timer
 * of its own and reads TimeDestroy just at that moment.
 */
#include "game/setpieces/Destroy.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"

namespace hm::game::setpieces {

const reflect::TypeInfo& Destroy::staticType() {
    static const auto info = reflect::TypeBuilder<Destroy>("Destroy")
                                 .field("TimeDestroy", &Destroy::TimeDestroy)
                                 .unit("s")
                                 .build();
    return info;
}

void Destroy::onStart() {
    world().destroy(object(), TimeDestroy);
}

} // namespace hm::game::setpieces
