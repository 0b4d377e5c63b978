#pragma once
// MenuManager: the controller on the flat menu's state machine object. It switches VR off,
// restores the stored language (then skips the language screen) and offers the menu's UI
// operations: screen changes, language, consent answer, privacy policy, quit and scene loads.
//
// The flat menu's screens, in the order the flow moves through them: the language screen (the
// state machine's initial screen), "GDPR_SETTINGS", "NOTICE", "SETTINGS", then the summary.
// Moves the code does not make are the buttons' (setState here or SETTINGS.setState).

#include "engine/ui/MenuStateMachine.hpp"
#include "game/foundation/VrSwitch.hpp"

#include <string>

namespace hm::game::frontend {

class MenuManager : public foundation::VrSwitchBehaviour {
    HM_COMPONENT(MenuManager)
public:
    MenuManager() { setHooks(None); }
    MenuManager(const MenuManager&) = default;

    core::Ref<ui::MenuStateMachine> menuStateMachine;
    /// When true the stored language is ignored and the language screen is not skipped.
    bool debugMode = false;

    void onStart() override;

    void setState(std::string newState);
    /// Stores "PrefLanguage" and makes it the current language.
    void setLanguage(std::string language);
    /// Stores the consent answer under "GDPR" (-1 non-personalised, 1 or 2 personalised).
    void setGDPR(int gdpr);
    void privacyPolicyRedirect();
    void applicationQuit();
    /// Loads the scene `name`, replacing the current one.
    void loadScene(std::string name);
};

} // namespace hm::game::frontend
