/*
 * Puts a one-time question in front of the main menu, with the stored GDPR number deciding which
 * of the two is seen. A non-zero number opens the menu and switches this object off at start;
 * otherwise the screen stays until setConsent stores an answer and makes the same hand-over. In
 * between, manageConsent and europeMenu swap the first panel for the choice. The policy links
 * leave panels and stored answers as they are.
 */
#include "game/frontend/Consent.hpp"

#include "engine/app/Application.hpp"
#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "engine/prefs/Prefs.hpp"
#include "game/foundation/PrefKeys.hpp"
#include "game/frontend/PolicyPages.hpp"

namespace hm::game::frontend {

namespace keys = foundation::prefkeys;

const reflect::TypeInfo& Consent::staticType() {
    using T = Consent;
    static const auto info = reflect::TypeBuilder<T>("Consent")
                                 .field("MainMenu", &T::MainMenu)
                                 .field("Localization", &T::Localization)
                                 .field("AdsChoose", &T::AdsChoose)
                                 .operation("manageConsent", &T::manageConsent)
                                 .operation("europeMenu", &T::europeMenu)
                                 .operation("setConsent", &T::setConsent)
                                 .operation("admobGDPRPolicyRedirect", &T::admobGDPRPolicyRedirect)
                                 .operation("privacyPolicy", &T::privacyPolicy)
                                 .build();
    return info;
}

namespace {
void setActive(const core::Ref<core::SceneObject>& o, bool active) {
    // An empty reference is skipped, so a panel that is not wired does not stop the others from
    // switching.
    if (core::SceneObject* p = o.get()) p->setActive(active);
}
} // namespace

void Consent::onStart() {
    DisableVR();
    auto& prefs = world().service<prefs::Prefs>();
    const int gdpr = prefs.getInt(std::string(keys::kGdpr), keys::kGdprDefault);
    world().log().info("GDPR " + std::to_string(gdpr));
    const int europe = prefs.getInt(std::string(keys::kEuropeUser), keys::kEuropeUserDefault);
    world().log().info("EuropeUser " + std::to_string(europe));
    // Any non-zero number counts as an answer, so -1, 1 and 2 all skip the question.
    if (gdpr != 0) {
        setActive(MainMenu, true);
        object().setActive(false);
        return;
    }
    // Localization is not switched on here, so it must already be active in the scene for the
    // question to show.
    setActive(MainMenu, false);
    setActive(AdsChoose, false);
}

void Consent::manageConsent() {
    setActive(Localization, false);
    setActive(AdsChoose, true);
}

void Consent::europeMenu() {
    // Records the path only: GDPR keeps its value, so a player who quits before choosing is asked
    // again.
    world().service<prefs::Prefs>().setInt(std::string(keys::kEuropeUser), 1);
    setActive(Localization, false);
    setActive(AdsChoose, true);
}

void Consent::setConsent(int gdpr) {
    // A 0 stored here would close the screen now but read as unanswered at the next start.
    world().service<prefs::Prefs>().setInt(std::string(keys::kGdpr), gdpr);
    setActive(MainMenu, true);
    object().setActive(false);
}

void Consent::admobGDPRPolicyRedirect() {
    world().service<app::Application>().openURL(world().service<PolicyPages>().adNetworkConsentPolicyUrl());
}

void Consent::privacyPolicy() {
    world().service<app::Application>().openURL(world().service<PolicyPages>().privacyPolicyUrl());
}

} // namespace hm::game::frontend
