#include "game/setpieces/LeakFireAfterExplosion.hpp"

#include "engine/audio/AudioSource.hpp"
#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"

namespace hm::game::setpieces {

const reflect::TypeInfo& LeakFireAfterExplosion::staticType() {
    static const auto info = reflect::TypeBuilder<LeakFireAfterExplosion>("LeakFireAfterExplosion")
                                 .field("FirePref", &LeakFireAfterExplosion::FirePref)
                                 .field("ExploSounds", &LeakFireAfterExplosion::ExploSounds)
                                 .field("SpawnLeakFire", &LeakFireAfterExplosion::SpawnLeakFire)
                                 .build();
    return info;
}

void LeakFireAfterExplosion::onStart() {
    idSound = world().random().range(0, static_cast<int>(ExploSounds.size()));
    if (SpawnLeakFire && FirePref && FirePref->root)
        world().spawn(*FirePref, transform().position(), transform().rotation());
    const auto index = static_cast<std::size_t>(idSound);
    auto* source = object().getComponent<audio::AudioSource>();
    if (source && index < ExploSounds.size() && ExploSounds[index]) {
        // Played as the source's own clip (at the source's volume, scale 1) rather than over it,
        // so the end of the source cuts it off.
        source->clip = ExploSounds[index];
        source->loop = false;
        source->play();
    }
    world().destroy(object(), kLifetime);
}

} // namespace hm::game::setpieces
