/*
 * Holds a movement flag that two reflected operations set and clear.
 */
#include "game/frontend/MoveUIScript.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/SceneObject.hpp"

namespace hm::game::frontend {

const reflect::TypeInfo& MoveUIScript::staticType() {
    static const auto info = reflect::TypeBuilder<MoveUIScript>("MoveUIScript")
                                 .field("isMoving", &MoveUIScript::isMoving)
                                 .operation("move", &MoveUIScript::move)
                                 .operation("stop", &MoveUIScript::stop)
                                 .build();
    return info;
}

// Setting the flag is all that happens, so repeated calls change nothing; it stays raised until
// stop() runs, and this class moves nothing itself.
void MoveUIScript::move() {
    isMoving = true;
}

void MoveUIScript::stop() {
    isMoving = false;
}

} // namespace hm::game::frontend
