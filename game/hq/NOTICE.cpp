/*
 * Holds the notice on screen until the flag of the running version is stored as 1. Activation
 * builds the key from the application version, reads the flag and leaves for "SETTINGS" at once if
 * it is set; setNoticeWasShown sets it and leaves the same way. Another version means another key,
 * so an earlier confirmation does not count for it.
 */
#include "game/hq/NOTICE.hpp"

#include "engine/app/Application.hpp"
#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "engine/prefs/Prefs.hpp"
#include "game/foundation/PrefKeys.hpp"

namespace hm::game::hq {

namespace keys = foundation::prefkeys;

const reflect::TypeInfo& NOTICE::staticType() {
    using T = NOTICE;
    static const auto info = reflect::TypeBuilder<T>("NOTICE")
                                 .field("menuStateMachine", &T::menuStateMachine)
                                 .field("noticeID", &T::noticeID)
                                 .field("noticeStatus", &T::noticeStatus)
                                 .operation("setNoticeWasShown", &T::setNoticeWasShown)
                                 .build();
    return info;
}

void NOTICE::onActivate() {
    noticeID = keys::noticeKey(world().service<app::Application>().version());
    noticeStatus = world().service<prefs::Prefs>().getInt(noticeID, keys::kNoticeDefault);
    if (noticeStatus == 1) toSettings();
}

void NOTICE::setNoticeWasShown() {
    auto& prefs = world().service<prefs::Prefs>();
    // The key of the version running now, even if the screen was never activated.
    if (noticeID.empty()) noticeID = keys::noticeKey(world().service<app::Application>().version());
    prefs.setInt(noticeID, 1);
    // Read back instead of assumed, so the field shows what the store holds.
    noticeStatus = prefs.getInt(noticeID, keys::kNoticeDefault);
    toSettings();
}

void NOTICE::toSettings() {
    // Goes straight to the state machine, so HQMenu's previousState does not record this screen.
    if (auto* menu = menuStateMachine.get())
        menu->setState("SETTINGS");
    else
        world().log().warning("NOTICE: no menuStateMachine set; the screen stays");
}

} // namespace hm::game::hq
