/*
 * Adds the concrete scene-switching components to a registry; their abstract base CountdownBase is
 * not among them.
 */
#include "game/foundation/Register.hpp"

#include "game/foundation/SceneSwitching.hpp"

namespace hm::game::foundation {

void registerTypes(reflect::Registry& r) {
    r.add<Helpers>();
    r.add<ScenesManager>();
    r.add<Unloader>();
    r.add<AutomaticSceneReloader>();
}

} // namespace hm::game::foundation
