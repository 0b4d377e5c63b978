/*
 * Starting the component launches one routine that sleeps for the configured delay and then asks
 * the world to destroy the object, so the delay lives in the routine.
 */
#include "game/setpieces/DelayedDestroy.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"

namespace hm::game::setpieces {

const reflect::TypeInfo& DelayedDestroy::staticType() {
    static const auto info = reflect::TypeBuilder<DelayedDestroy>("DelayedDestroy")
                                 .field("destroyTime", &DelayedDestroy::destroyTime)
                                 .unit("s")
                                 .build();
    return info;
}

void DelayedDestroy::onStart() {
    startRoutine(destroyLater());
}

core::Routine DelayedDestroy::destroyLater() {
    // The delay is read as the wait begins; a later change to destroyTime does not move it.
    co_await core::waitSeconds(destroyTime);
    world().destroy(object());
}

} // namespace hm::game::setpieces
