/*
 * Works at the end of a frame: scene players are asked first, in the order they were added, and if
 * none claims the frame, at most one waiting button is clicked.
 */
#include "app/Autoplayer.hpp"

#include "engine/ui/EventSystem.hpp"
#include "engine/ui/Selectable.hpp"

#include <algorithm>

namespace hm::bootstrap {

void Autoplayer::endFrame() {
    for (auto& player : players_)
        if (player->play(world_)) return;
    const double now = world_.time().time;
    std::erase_if(seen_, [](const Seen& s) { return !s.button; });
    for (ui::Button* b : world_.findObjectsOfType<ui::Button>()) {
        if (!b->isActiveAndEnabled() || !b->interactable) continue;
        auto it =
            std::find_if(seen_.begin(), seen_.end(), [&](const Seen& s) { return s.button.get() == b; });
        if (it == seen_.end()) {
            // The wait starts when a button is first found: seen at 5.0 s with a patience of 1, it
            // can be tapped from 6.0 s on.
            seen_.push_back({core::Ref<core::Component>(b), now, false});
            continue;
        }
        if (!it->pressed && now - it->since >= patience) {
            it->pressed = true;
            world_.log().info("autoplay: tap '" + b->object().name() + "'");
            world_.service<ui::EventSystem>().click(b->object());
            return; // one tap a frame, like a finger
        }
    }
}

} // namespace hm::bootstrap
