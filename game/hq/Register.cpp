/*
 * Adds the HQ's component types to the registry it is given. A new component needs its own include
 * and add line here; DeveloperPage is not listed because it is a service, not a component.
 */
#include "game/hq/Register.hpp"

#include "game/hq/CHARACTER_DETAILS.hpp"
#include "game/hq/HQMenu.hpp"
#include "game/hq/MAIN.hpp"
#include "game/hq/MISSIONS.hpp"
#include "game/hq/MISSION_INFO.hpp"
#include "game/hq/NOCOINS.hpp"
#include "game/hq/NOTICE.hpp"
#include "game/hq/OtherGames.hpp"
#include "game/hq/STORE.hpp"
#include "game/hq/SliderRunTo1.hpp"
#include "game/hq/UNLOCK_MISSION.hpp"

namespace hm::game::hq {

void registerTypes(reflect::Registry& r) {
    r.add<HQMenu>();
    r.add<MAIN>();
    r.add<NOTICE>();
    r.add<CHARACTER_DETAILS>();
    r.add<OtherGames>();
    r.add<MISSIONS>();
    r.add<MISSION_INFO>();
    r.add<STORE>();
    r.add<UNLOCK_MISSION>();
    r.add<NOCOINS>();
    r.add<SliderRunTo1>();
}

} // namespace hm::game::hq
