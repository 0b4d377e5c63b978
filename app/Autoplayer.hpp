#pragma once
// Autoplayer: the built-in player of `hollowmere run --autoplay`. It answers whatever the screens
// ask: a button that has been on screen for a while and was not pressed before gets a tap through
// the event system, as a player's finger would give it.

#include "engine/core/World.hpp"

#include <set>

namespace hm::bootstrap {

class Autoplayer : public core::Service {
public:
    explicit Autoplayer(core::World& world) : world_(world) {}
    /// Seconds a button must have been visible before the player taps it. [Limit: >= 0]
    float patience = 1.0f;
    void endFrame() override;

private:
    core::World& world_;
    struct Seen {
        core::Ref<core::Component> button;
        double since = 0.0;
        bool pressed = false;
    };
    std::vector<Seen> seen_;
};

} // namespace hm::bootstrap
