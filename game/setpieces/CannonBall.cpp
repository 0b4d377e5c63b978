/*
 * Limits the life of a fired ball with a timed routine.
 */
#include "game/setpieces/CannonBall.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"

namespace hm::game::setpieces {

const reflect::TypeInfo& CannonBall::staticType() {
    static const auto info = reflect::TypeBuilder<CannonBall>("CannonBall").build();
    return info;
}

void CannonBall::onStart() {
    startRoutine(expire());
}

core::Routine CannonBall::expire() {
    // The wait belongs to this component's own routine; when it ends, the whole object goes, not
    // just the component.
    co_await core::waitSeconds(kLifetime);
    world().destroy(object());
}

} // namespace hm::game::setpieces
