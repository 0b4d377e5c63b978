/*
 * Puts text on the HQ screens: it looks up the translation, formats gem balances and writes the
 * result into a scene object's Text.
 */
#include "game/hq/ScreenText.hpp"

#include "engine/ui/Graphic.hpp"
#include "engine/ui/Localization.hpp"
#include "game/foundation/NumberFormat.hpp"

namespace hm::game::hq {

void setText(core::World& world, core::SceneObject* object, std::string text, std::string_view who) {
    ui::Text* t = object ? object->getComponent<ui::Text>() : nullptr;
    if (!t) {
        world.log().warning(std::string(who) + ": no text to show \"" + text + "\" in");
        return;
    }
    t->setText(std::move(text));
}

std::string translate(core::World& world, std::string_view english, std::string_view arg) {
    std::string text = world.service<ui::Localization>().lookup(english);
    // The placeholder is filled after the lookup because the table key contains "{0}" itself; only
    // its first occurrence is replaced.
    if (const auto at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, arg);
    return text;
}

std::string balanceText(float gems) {
    return foundation::formatGeneral(gems);
}

} // namespace hm::game::hq
