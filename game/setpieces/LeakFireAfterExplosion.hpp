#pragma once
// LeakFireAfterExplosion: an explosion's after-effects, on the explosion's object. When it
// starts it draws one of `ExploSounds` and plays it through its object's audio source, leaves a
// copy of the fire template `FirePref` burning where it is (with `SpawnLeakFire`), and removes
// its own object 1 s later; a longer clip is cut off there.

#include "engine/audio/AudioClip.hpp"
#include "engine/core/Behaviour.hpp"
#include "engine/core/Scene.hpp"

#include <memory>
#include <vector>

namespace hm::game::setpieces {

class LeakFireAfterExplosion : public core::Behaviour {
    HM_COMPONENT(LeakFireAfterExplosion)
public:
    LeakFireAfterExplosion() { setHooks(None); }
    LeakFireAfterExplosion(const LeakFireAfterExplosion&) = default;

    /// Seconds the explosion's object lives.
    static constexpr float kLifetime = 1.0f;

    /// The fire left burning.
    std::shared_ptr<core::Template> FirePref;
    /// Explosion sounds; one is drawn.
    std::vector<std::shared_ptr<audio::AudioClip>> ExploSounds;
    bool SpawnLeakFire = false;

    /// Index of the sound drawn.
    int soundDrawn() const { return idSound; }

    void onStart() override;

private:
    int idSound = 0;
};

} // namespace hm::game::setpieces
