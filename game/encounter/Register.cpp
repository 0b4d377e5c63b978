#include "encounter/Register.hpp"

#include "encounter/AnimationSpeeds.hpp"
#include "encounter/BottleExplosion.hpp"
#include "encounter/BottleSpawner.hpp"
#include "encounter/BulletScript.hpp"
#include "encounter/CameraRotation.hpp"
#include "encounter/CameraShake.hpp"
#include "encounter/ComboTest.hpp"
#include "encounter/DestructibleProps.hpp"
#include "encounter/FootStepControls.hpp"
#include "encounter/MeleeAutoHit.hpp"
#include "encounter/PlayerControl.hpp"
#include "encounter/PlayerHit.hpp"
#include "encounter/PlayerHitEffect.hpp"
#include "encounter/Shooting.hpp"
#include "encounter/TriggererExplosion.hpp"
#include "encounter/ZombieBottleLookBone.hpp"
#include "encounter/ZombieLife.hpp"
#include "encounter/ZombieLogic.hpp"

namespace hm::game::encounter {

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
