/*
 * Plays a cannon's sound once, after a randomised delay that begins when the component starts.
 */
#include "game/setpieces/CannonAudio.hpp"

#include "engine/audio/AudioSource.hpp"
#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"

namespace hm::game::setpieces {

const reflect::TypeInfo& CannonAudio::staticType() {
    static const auto info =
        reflect::TypeBuilder<CannonAudio>("CannonAudio").operation("shoot", &CannonAudio::shoot).build();
    return info;
}

void CannonAudio::onStart() {
    startRoutine(report());
}

core::Routine CannonAudio::report() {
    // The delay is drawn once per cannon, so a draw of 0.2 plays after 1.2 s and neighbouring
    // cannons do not sound in unison.
    co_await core::waitSeconds(1.0f + world().random().range(-0.5f, 0.5f));
    if (auto* source = object().getComponent<audio::AudioSource>()) source->play();
}

} // namespace hm::game::setpieces
