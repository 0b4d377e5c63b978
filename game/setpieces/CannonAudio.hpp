#pragma once
// CannonAudio: a cannon's report. When it starts it waits 0.5 to 1.5 s (1 s plus a random
// float in [-0.5, 0.5]) and then plays its object's audio source once: the sound of a distant
// broadside arrives after its flash.

#include "engine/core/Behaviour.hpp"

namespace hm::game::setpieces {

class CannonAudio : public core::Behaviour {
    HM_COMPONENT(CannonAudio)
public:
    CannonAudio() { setHooks(None); }
    CannonAudio(const CannonAudio&) = default;

    /// Does nothing (scene content may bind it).
    void shoot() {}

    void onStart() override;

private:
    core::Routine report();
};

} // namespace hm::game::setpieces
