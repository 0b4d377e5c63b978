#pragma once
// Autoplayer: the built-in player of `hollowmere run --autoplay`. It answers whatever the screens
// ask: a button that has been on screen for a while and was not pressed before gets a tap through
// the event system, as a player's finger would give it.
//
// A scene whose screens need choices (a consent answer, what to buy, which mission) brings its own
// player (app/autoplay/): while that scene is open, its player names the button to tap and the
// generic tapper stays idle. A scene player never consents to personalised ads on a person's
// behalf.

#include "engine/core/World.hpp"

#include <map>
#include <memory>
#include <set>
#include <string>

namespace hm::bootstrap {

/// The player of one scene: asked every frame while the scene is open.
class ScenePlayer {
public:
    virtual ~ScenePlayer() = default;
    /// The name of the button to tap next (an active object with a Button), or "" to wait.
    virtual std::string next(core::World& world) = 0;
    /// Called right after the autoplayer tapped `name`.
    virtual void tapped(const std::string& /*name*/) {}
};

} // namespace hm::bootstrap

namespace hm::bootstrap {

class Autoplayer : public core::Service {
public:
    explicit Autoplayer(core::World& world) : world_(world) {}
    /// Seconds a button must have been visible before the player taps it. [Limit: >= 0]
    float patience = 1.0f;
    void endFrame() override;

    /// Lets `player` play the scene `scene` whenever it is open.
    void addScenePlayer(std::string scene, std::unique_ptr<ScenePlayer> player);

private:
    /// True when a scene player had the frame.
    bool playScenes(double now);

    core::World& world_;
    std::map<std::string, std::unique_ptr<ScenePlayer>> scenePlayers_;
    // The button a scene player asked for and since when it has been asking for it.
    std::string wanted_;
    double wantedSince_ = 0.0;
    struct Seen {
        core::Ref<core::Component> button;
        double since = 0.0;
        bool pressed = false;
    };
    std::vector<Seen> seen_;
};

} // namespace hm::bootstrap
