#include "game/frontend/Register.hpp"

#include "game/frontend/GDPR_SETTINGS.hpp"
#include "game/frontend/MenuManager.hpp"
#include "game/frontend/SETTINGS.hpp"
#include "game/frontend/SETTINGS_SUMMARY.hpp"

namespace hm::game::frontend {

void registerTypes(reflect::Registry& r) {
    r.add<GDPR_SETTINGS>();
    // The flat menu's settings flow.
    r.add<MenuManager>();
    r.add<SETTINGS>();
    r.add<SETTINGS_SUMMARY>();
}

} // namespace hm::game::frontend
