/*
 * Starts the flat menu in the right language and gives its buttons one object to call. Screen
 * changes are forwarded to the referenced state machine, while the other operations go to the
 * world or its services. The language and consent answers are written to the preferences, and the
 * stored language decides at the next start whether the first screen is skipped.
 */
#include "game/frontend/MenuManager.hpp"

#include "engine/app/Application.hpp"
#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "engine/prefs/Prefs.hpp"
#include "engine/ui/Localization.hpp"
#include "game/foundation/PrefKeys.hpp"
#include "game/frontend/PolicyPages.hpp"

namespace hm::game::frontend {

namespace keys = foundation::prefkeys;

const reflect::TypeInfo& MenuManager::staticType() {
    using T = MenuManager;
    static const auto info = reflect::TypeBuilder<T>("MenuManager")
                                 .field("menuStateMachine", &T::menuStateMachine)
                                 .field("debugMode", &T::debugMode)
                                 .operation("setState", &T::setState)
                                 .operation("setLanguage", &T::setLanguage)
                                 .operation("setGDPR", &T::setGDPR)
                                 .operation("privacyPolicyRedirect", &T::privacyPolicyRedirect)
                                 .operation("applicationQuit", &T::applicationQuit)
                                 .operation("loadScene", &T::loadScene)
                                 .build();
    return info;
}

// VR is switched off before the early return, so this happens even when the language screen stays.
void MenuManager::onStart() {
    DisableVR();
    auto& prefs = world().service<prefs::Prefs>();
    const std::string key(keys::kLanguage);
    if (debugMode || !prefs.hasKey(key)) return; // the language screen stays
    // The service is called directly, not through setLanguage, which would write the value just
    // read back to the preferences.
    world().service<ui::Localization>().setLanguage(
        prefs.getString(key, std::string(keys::kLanguageDefault)));
    setState("GDPR_SETTINGS");
}

// Without a state machine the request is dropped with a warning, so a missing reference shows in
// the log instead of crashing.
void MenuManager::setState(std::string newState) {
    if (auto* menu = menuStateMachine.get())
        menu->setState(std::move(newState));
    else
        world().log().warning("MenuManager: no menuStateMachine set; the screen stays");
}

void MenuManager::setLanguage(std::string language) {
    world().service<prefs::Prefs>().setString(std::string(keys::kLanguage), language);
    world().service<ui::Localization>().setLanguage(language);
}

// The answer is stored as given, with no check of its range.
void MenuManager::setGDPR(int gdpr) {
    world().service<prefs::Prefs>().setInt(std::string(keys::kGdpr), gdpr);
}

void MenuManager::privacyPolicyRedirect() {
    world().service<app::Application>().openURL(world().service<PolicyPages>().privacyPolicyUrl());
}

void MenuManager::applicationQuit() {
    world().service<app::Application>().quit();
}

void MenuManager::loadScene(std::string name) {
    world().loadScene(name);
}

} // namespace hm::game::frontend
