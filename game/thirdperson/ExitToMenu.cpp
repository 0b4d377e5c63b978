/*
 * A request to leave starts one scene load, and the update watches its handle for failure.
 * `loading_` ties the two together: it blocks further requests and is cleared only when the load
 * ends badly.
 */
#include "game/thirdperson/ExitToMenu.hpp"

#include "engine/catalogue/Catalogue.hpp"
#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "engine/input/Input.hpp"

namespace hm::game::thirdperson {

const reflect::TypeInfo& ExitToMenu::staticType() {
    static const auto info = reflect::TypeBuilder<ExitToMenu>("ExitToMenu")
                                 .field("_scene", &ExitToMenu::_scene)
                                 .operation("backToMenu", &ExitToMenu::backToMenu)
                                 .build();
    return info;
}

void ExitToMenu::backToMenu() {
    if (loading_) return;
    // Refused before `loading_` is set, so a later request is checked afresh.
    if (!_scene || !_scene->runtimeKeyIsValid()) {
        world().log().error("ExitToMenu on '" + object().name() + "' has no menu scene to go back to");
        return;
    }
    world().log().info("Back to the menu: " + _scene->key());
    load_ = world().service<catalogue::Catalogue>().loadScene(*_scene, core::LoadMode::Single, true, 100);
    loading_ = true;
}

void ExitToMenu::onUpdate() {
    // Comes before the key check, so an Escape pressed in the frame that finds the failure already
    // starts a new load.
    if (loading_ && load_.isDone() && load_.status() != core::OperationStatus::Succeeded) {
        world().log().error("ExitToMenu: the menu scene did not load: " + load_.error());
        loading_ = false;
    }
    if (world().service<input::Input>().getKeyDown("Escape")) backToMenu();
}

} // namespace hm::game::thirdperson
