/*
 * Puts the component types of the encounter into the reflection registry handed in by the caller,
 * one add call per type. It keeps no state of its own and creates no components.
 */
#include "game/encounter/Register.hpp"

#include "game/encounter/AnimationSpeeds.hpp"
#include "game/encounter/BottleExplosion.hpp"
#include "game/encounter/BottleSpawner.hpp"
#include "game/encounter/BulletScript.hpp"
#include "game/encounter/CameraRotation.hpp"
#include "game/encounter/CameraShake.hpp"
#include "game/encounter/ComboTest.hpp"
#include "game/encounter/DestructibleProps.hpp"
#include "game/encounter/FootStepControls.hpp"
#include "game/encounter/MeleeAutoHit.hpp"
#include "game/encounter/PlayerControl.hpp"
#include "game/encounter/PlayerHit.hpp"
#include "game/encounter/PlayerHitEffect.hpp"
#include "game/encounter/Shooting.hpp"
#include "game/encounter/TriggererExplosion.hpp"
#include "game/encounter/ZombieBottleLookBone.hpp"
#include "game/encounter/ZombieLife.hpp"
#include "game/encounter/ZombieLogic.hpp"

namespace hm::game::encounter {

// The list matches the component headers included above one for one. A new component needs both
// its include, because the template is instantiated with the type here, and its own add line.
void registerTypes(reflect::Registry& r) {
    r.add<ZombieLogic>();
    r.add<ZombieLife>();
    r.add<AnimationSpeeds>();
    r.add<ZombieBottleLookBone>();
    r.add<BottleSpawner>();
    r.add<BottleExplosion>();
    r.add<PlayerControl>();
    r.add<Shooting>();
    r.add<BulletScript>();
    r.add<MeleeAutoHit>();
    r.add<DestructibleProps>();
    r.add<TriggererExplosion>();
    r.add<PlayerHit>();
    r.add<PlayerHitEffect>();
    r.add<CameraShake>();
    r.add<FootStepControls>();
    r.add<CameraRotation>();
    r.add<ComboTest>();
}

} // namespace hm::game::encounter
