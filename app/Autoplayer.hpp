#pragma once
// Autoplayer: the built-in player of `hollowmere run --autoplay`. It answers whatever the screens
// ask: a button that has been on screen for a while and was not pressed before gets a tap through
// the event system, as a player's finger would give it. A scene with a way of its own (the gaze
// menu is played by looking) has a ScenePlayer; while one claims a frame, nothing is tapped.

#include "engine/core/World.hpp"

#include <memory>
#include <set>
#include <vector>

namespace hm::bootstrap {

class Autoplayer : public core::Service {
public:
    /// Plays one scene its own way.
    class ScenePlayer {
    public:
        virtual ~ScenePlayer() = default;
        /// Plays this frame (at its end) and returns true when its scene is the one open.
        virtual bool play(core::World& world) = 0;
    };

    explicit Autoplayer(core::World& world) : world_(world) {}
    /// Seconds a button must have been visible before the player taps it. [Limit: >= 0]
    float patience = 1.0f;
    void addScenePlayer(std::unique_ptr<ScenePlayer> player) { players_.push_back(std::move(player)); }
    void endFrame() override;

private:
    core::World& world_;
    struct Seen {
        core::Ref<core::Component> button;
        double since = 0.0;
        bool pressed = false;
    };
    std::vector<Seen> seen_;
    std::vector<std::unique_ptr<ScenePlayer>> players_;
};

} // namespace hm::bootstrap
