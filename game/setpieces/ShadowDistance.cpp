/*
 * Passes the configured distance to the application service on creation; a later change of the
 * field is not passed on, and nothing here puts the earlier distance back when the component goes.
 */
#include "game/setpieces/ShadowDistance.hpp"

#include "engine/app/Application.hpp"
#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"

namespace hm::game::setpieces {

const reflect::TypeInfo& ShadowDistance::staticType() {
    static const auto info = reflect::TypeBuilder<ShadowDistance>("ShadowDistance")
                                 .field("shadowDistance", &ShadowDistance::shadowDistance)
                                 .range(0.0, 1.0e6, "m")
                                 .build();
    return info;
}

void ShadowDistance::onCreate() {
    world().service<app::Application>().setShadowDistance(shadowDistance);
}

} // namespace hm::game::setpieces
