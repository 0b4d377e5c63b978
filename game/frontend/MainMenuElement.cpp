/*
 * Lets a menu element answer whether it belongs to the menu's current state, by comparing that
 * state with three names exposed as reflected fields.
 */
#include "game/frontend/MainMenuElement.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "game/frontend/MainMenu.hpp"

namespace hm::game::frontend {

const reflect::TypeInfo& MainMenuElement::staticType() {
    using T = MainMenuElement;
    static const auto info = reflect::TypeBuilder<T>("MainMenuElement")
                                 .field("condition1", &T::condition1)
                                 .field("condition2", &T::condition2)
                                 .field("condition3", &T::condition3)
                                 .build();
    return info;
}

bool MainMenuElement::checkVisibility() const {
    core::SceneObject* o = world().find("MainMenu");
    const MainMenu* menu = o ? o->getComponent<MainMenu>() : nullptr;
    // With no "MainMenu" object, or one without the component, there is no state to match, so the
    // element counts as hidden.
    if (!menu) return false;
    const std::string& state = menu->state;
    return condition1 == state || condition2 == state || condition3 == state;
}

} // namespace hm::game::frontend
