#pragma once
// Consent: the consent screen in front of the VR main menu. It asks once whether ads may be
// personalised and stores the answer under "GDPR": -1 non-personalised ads only, 1 (or 2)
// personalised; 0 or no value means not answered yet. With an answer stored it hands over to
// the main menu in its first frame; otherwise it shows its first panel (`Localization`), from
// which the player goes to the choice (`AdsChoose`) directly or by way of the European-user
// path, and answers there.

#include "game/foundation/VrSwitch.hpp"

namespace hm::game::frontend {

class Consent : public foundation::VrSwitchBehaviour {
    HM_COMPONENT(Consent)
public:
    Consent() { setHooks(None); }

    /// The main-menu root object, inactive while consent is asked.
    core::Ref<core::SceneObject> MainMenu;
    /// The first panel of the screen.
    core::Ref<core::SceneObject> Localization;
    /// The panel with the ad-personalisation choice.
    core::Ref<core::SceneObject> AdsChoose;

    /// VR off, the stored answers to the log, then the menu at once or the question.
    void onStart() override;

    /// Shows the choice: the first panel goes, the choice panel comes.
    void manageConsent();
    /// The European-user path: remembers it ("EuropeUser" = 1) and shows the choice.
    void europeMenu();
    /// Stores the answer under "GDPR" and hands over to the main menu.
    void setConsent(int gdpr);
    /// Opens the ad network's user-consent policy in the browser.
    void admobGDPRPolicyRedirect();
    /// Opens the game's privacy policy in the browser.
    void privacyPolicy();
};

} // namespace hm::game::frontend
