/*
 * Hands the caller's registry the eight component types of this namespace, one add() for each; a
 * new component needs its header included here and a line of its own in registerTypes().
 */
#include "game/thirdperson/Register.hpp"

#include "game/thirdperson/Aiming.hpp"
#include "game/thirdperson/AimingController.hpp"
#include "game/thirdperson/Combat.hpp"
#include "game/thirdperson/ExitToMenu.hpp"
#include "game/thirdperson/Jumping.hpp"
#include "game/thirdperson/Movement.hpp"
#include "game/thirdperson/Orbit.hpp"
#include "game/thirdperson/PlayerInput.hpp"

namespace hm::game::thirdperson {

void registerTypes(reflect::Registry& r) {
    r.add<PlayerInput>();
    r.add<Movement>();
    r.add<Combat>();
    r.add<Jumping>();
    r.add<AimingController>();
    r.add<Aiming>();
    r.add<Orbit>();
    r.add<ExitToMenu>();
}

} // namespace hm::game::thirdperson
