#include "app/Autoplayer.hpp"

#include "engine/ui/EventSystem.hpp"
#include "engine/ui/Selectable.hpp"

#include <algorithm>

namespace hm::bootstrap {

void Autoplayer::addScenePlayer(std::string scene, std::unique_ptr<ScenePlayer> player) {
    scenePlayers_[std::move(scene)] = std::move(player);
}

bool Autoplayer::playScenes(double now) {
    for (auto& [scene, player] : scenePlayers_) {
        if (!world_.findScene(scene)) continue;
        const std::string name = player->next(world_);
        if (name != wanted_) {
            wanted_ = name;
            wantedSince_ = now;
        }
        if (name.empty() || now - wantedSince_ < patience) return true;
        core::SceneObject* target = world_.find(name);
        if (!target) return true; // not on screen yet
        world_.log().info("autoplay: tap '" + name + "'");
        world_.service<ui::EventSystem>().click(*target);
        player->tapped(name);
        // The same button again only after another wait: the screen it changes shows next frame.
        wantedSince_ = now;
        return true;
    }
    return false;
}

void Autoplayer::endFrame() {
    const double now = world_.time().time;
    if (playScenes(now)) return;
    std::erase_if(seen_, [](const Seen& s) { return !s.button; });
    for (ui::Button* b : world_.findObjectsOfType<ui::Button>()) {
        if (!b->isActiveAndEnabled() || !b->interactable) continue;
        auto it =
            std::find_if(seen_.begin(), seen_.end(), [&](const Seen& s) { return s.button.get() == b; });
        if (it == seen_.end()) {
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
