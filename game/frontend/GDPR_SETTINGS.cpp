/*
 * Reads the stored consent answer afresh each time its object is activated, logs it, and either
 * sends the menu's state machine on or leaves the current state showing.
 */
#include "game/frontend/GDPR_SETTINGS.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "engine/prefs/Prefs.hpp"
#include "game/foundation/PrefKeys.hpp"

namespace hm::game::frontend {

namespace keys = foundation::prefkeys;

const reflect::TypeInfo& GDPR_SETTINGS::staticType() {
    using T = GDPR_SETTINGS;
    static const auto info = reflect::TypeBuilder<T>("GDPR_SETTINGS")
                                 .field("menuStateMachine", &T::menuStateMachine)
                                 .field("GBPR_DEBUG", &T::GBPR_DEBUG)
                                 .build();
    return info;
}

void GDPR_SETTINGS::onActivate() {
    const int gdpr = world().service<prefs::Prefs>().getInt(std::string(keys::kGdpr), keys::kGdprDefault);
    world().log().info("GDPR " + std::to_string(gdpr));
    const bool answered = gdpr == -1 || gdpr == 1 || gdpr == 2;
    // With a stored 0, for example, answered is false and nothing changes; the debug flag or an
    // empty menu reference has the same effect.
    if (answered && !GBPR_DEBUG)
        if (ui::MenuStateMachine* menu = menuStateMachine.get()) menu->changeState("NOTICE");
}

} // namespace hm::game::frontend
