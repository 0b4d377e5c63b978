#include "game/frontend/Register.hpp"

#include "game/frontend/FirstPersonMovement.hpp"
#include "game/frontend/Game.hpp"
#include "game/frontend/JoyButton.hpp"
#include "game/frontend/MoveUIScript.hpp"
#include "game/frontend/MyMobileControlls.hpp"
#include "game/frontend/RotateAroundFirstPersonUI.hpp"
#include "game/frontend/StageManager.hpp"

namespace hm::game::frontend {

void registerTypes(reflect::Registry& r) {
    r.add<StageManager>();
    r.add<Game>();
    r.add<FirstPersonMovement>();
    r.add<JoyButton>();
    r.add<MyMobileControlls>();
    r.add<MoveUIScript>();
    r.add<RotateAroundFirstPersonUI>();
}

} // namespace hm::game::frontend
