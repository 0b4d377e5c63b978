/*
 * Taps one button per wait: a timer starts once the target is interactable, and a tap, a locked or
 * absent button or a closed scene resets it.
 */
#include "app/autoplay/NavalBattleAutoplay.hpp"

#include "engine/ui/EventSystem.hpp"
#include "engine/ui/Selectable.hpp"

namespace hm::bootstrap {

bool NavalBattleAutoplay::play(core::World& world) {
    if (!world.findScene("NavalBattle")) {
        readySince_ = -1.0;
        return false;
    }
    // The game-over panel's button once it shows, else the fire button while it is unlocked.
    core::SceneObject* target = world.find("MenuButton");
    if (!target) target = world.find("FireButton");
    auto* button = target ? target->getComponent<ui::Button>() : nullptr;
    if (!button || !button->isInteractable()) {
        readySince_ = -1.0;
        return true;
    }
    const double now = world.time().time;
    if (readySince_ < 0.0) readySince_ = now;
    if (now - readySince_ < patience) return true;
    world.log().info("autoplay: tap '" + target->name() + "'");
    world.service<ui::EventSystem>().click(*target);
    // Unset again, so the next frame that finds a button ready starts a fresh wait: with a
    // patience of 1, taps are over a second apart.
    readySince_ = -1.0;
    return true;
}

} // namespace hm::bootstrap
