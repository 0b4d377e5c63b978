/*
 * Runs a menu whose visible elements follow from one state string. At start it draws the opening
 * state and launches a countdown, and when that ends it redraws with whatever state is then set.
 * Options go through showMenuState, which sets the state first and redraws after, since a new
 * state shows only once updateMenu has run.
 */
#include "game/frontend/MainMenu.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/prefs/Prefs.hpp"
#include "engine/ui/Graphic.hpp"
#include "game/foundation/PrefKeys.hpp"
#include "game/frontend/Consent.hpp"
#include "game/frontend/MainMenuElement.hpp"

namespace hm::game::frontend {

namespace keys = foundation::prefkeys;

const reflect::TypeInfo& MainMenu::staticType() {
    using T = MainMenu;
    static const auto info = reflect::TypeBuilder<T>("MainMenu")
                                 .field("Consent", &T::Consent)
                                 .field("GDPRSettings", &T::GDPRSettings)
                                 .field("Loading", &T::Loading)
                                 .field("Elements", &T::Elements)
                                 .field("state", &T::state)
                                 .operation("updateMenu", &T::updateMenu)
                                 .operation("consentSettings", &T::consentSettings)
                                 .build();
    return info;
}

void MainMenu::onStart() {
    state = "Start";
    const int gdpr = world().service<prefs::Prefs>().getInt(std::string(keys::kGdpr), keys::kGdprDefault);
    // Read once at start: a stored 1 shows the entry, while 2, -1 or anything else hides it.
    if (core::SceneObject* entry = GDPRSettings.get()) entry->setActive(gdpr == 1);
    // The routine waits a second before it touches delay or Loading, so both can still be filled
    // in below.
    startRoutine(countdownRoutine());
    updateMenu();
    delay = 5;
    Loading = world().find("Loading");
    // The next state is set now but shown only when the countdown ends.
    state = "Graphic";
}

core::Routine MainMenu::countdownRoutine() {
    co_await core::waitSeconds(1.0f);
    for (int i = 0; i < 5; ++i) {
        --delay;
        if (core::SceneObject* l = Loading.get())
            if (auto* text = l->getComponent<ui::Text>()) text->setText(std::to_string(delay));
        // No wait follows the fifth pass: 1 + 4 x 1 seconds makes the countdown end at second
        // five, not six.
        if (i < 4) co_await core::waitSeconds(1.0f);
    }
    if (delay <= 0) {
        if (core::SceneObject* l = Loading.get()) l->setActive(false);
        // Draws the state as it is now: "Graphic", unless something changed it during the
        // countdown.
        updateMenu();
    }
}

void MainMenu::updateMenu() {
    // Copies: showing an element may run hooks that touch the list.
    const std::vector<core::Ref<core::SceneObject>> elements = Elements;
    for (const auto& ref : elements) {
        core::SceneObject* e = ref.get();
        if (!e) continue;
        const auto* element = e->getComponent<MainMenuElement>();
        // An object without a MainMenuElement is hidden in every state.
        e->setActive(element && element->checkVisibility());
    }
}

void MainMenu::consentSettings() {
    core::SceneObject* screen = Consent.get();
    if (!screen) return;
    screen->setActive(true);
    // The qualified name is needed because the member Consent hides the class of that name here.
    if (auto* consent = screen->getComponent<frontend::Consent>()) consent->manageConsent();
}

void showMenuState(core::World& world, const std::string& next) {
    core::SceneObject* o = world.find("MainMenu");
    MainMenu* menu = o ? o->getComponent<MainMenu>() : nullptr;
    if (!menu) {
        world.log().warning("No active \"MainMenu\" with a MainMenu component: the menu cannot show \"" +
                            next + "\"");
        return;
    }
    menu->state = next;
    o = world.find("MainMenu");
    if (MainMenu* again = o ? o->getComponent<MainMenu>() : nullptr) again->updateMenu();
}

} // namespace hm::game::frontend
