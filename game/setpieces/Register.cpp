/*
 * Adds the component types to the registry it is given, grouped by theme, and keeps no state of
 * its own. A new component needs both its header included here and its own add call below.
 */
#include "game/setpieces/Register.hpp"

#include "game/setpieces/AnimalController.hpp"
#include "game/setpieces/CannonAudio.hpp"
#include "game/setpieces/CannonBall.hpp"
#include "game/setpieces/CannonsManager.hpp"
#include "game/setpieces/CopterBulletsExplosions.hpp"
#include "game/setpieces/CopterLogic.hpp"
#include "game/setpieces/DelayedDestroy.hpp"
#include "game/setpieces/Destroy.hpp"
#include "game/setpieces/DestroyAfterTimeParticle.hpp"
#include "game/setpieces/DestroyObject.hpp"
#include "game/setpieces/EnemyMove.hpp"
#include "game/setpieces/LeakFireAfterExplosion.hpp"
#include "game/setpieces/RainCameraTrigger.hpp"
#include "game/setpieces/RainMaterialParameter.hpp"
#include "game/setpieces/RotateObject.hpp"
#include "game/setpieces/ShadowDistance.hpp"
#include "game/setpieces/ShipCollider.hpp"
#include "game/setpieces/ShipManager.hpp"
#include "game/setpieces/SmoothLookAT.hpp"
#include "game/setpieces/SmoothLookAT1.hpp"
#include "game/setpieces/TerrainRand.hpp"
#include "game/setpieces/UVW_Animated.hpp"

namespace hm::game::setpieces {

void registerTypes(reflect::Registry& r) {
    // The naval battle.
    r.add<CannonsManager>();
    // EnemyMove reads the energy of the ShipManager on its own object, and ShipCollider reports
    // hits to the ShipManager of its Ship, so these types work as a set.
    r.add<EnemyMove>();
    r.add<CannonBall>();
    r.add<CannonAudio>();
    r.add<ShipCollider>();
    r.add<ShipManager>();
    // The helicopter and the look-at behaviours.
    r.add<CopterLogic>();
    r.add<CopterBulletsExplosions>();
    r.add<SmoothLookAT>();
    r.add<SmoothLookAT1>();
    // Wildlife.
    r.add<AnimalController>();
    // Ambience and clean-up.
    r.add<DelayedDestroy>();
    // The timed clean-up types are not interchangeable in scene data: their reflected fields
    // differ, as in TimeDestroy here and timeToDestroy in DestroyAfterTimeParticle.
    r.add<Destroy>();
    r.add<DestroyAfterTimeParticle>();
    r.add<DestroyObject>();
    r.add<LeakFireAfterExplosion>();
    r.add<RotateObject>();
    r.add<UVW_Animated>();
    // An outdoor rain zone sets Rainy on a RainMaterialParameter, so wet surfaces need both types.
    r.add<RainCameraTrigger>();
    r.add<RainMaterialParameter>();
    r.add<ShadowDistance>();
    r.add<TerrainRand>();
}

} // namespace hm::game::setpieces
