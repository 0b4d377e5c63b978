/*
 * Publishes the scatter settings under fixed names through the reflection table, and has no
 * behaviour of its own.
 */
#include "game/setpieces/TerrainRand.hpp"

#include "engine/core/Reflection.hpp"

namespace hm::game::setpieces {

const reflect::TypeInfo& TerrainRand::staticType() {
    // Built once, on the first call. The range belongs to the field named just before it, `count`,
    // so keep the two together.
    static const auto info = reflect::TypeBuilder<TerrainRand>("TerrainRand")
                                 .field("prefab", &TerrainRand::prefab)
                                 .field("count", &TerrainRand::count)
                                 .range(0, 1000000)
                                 .field("randomRotationX", &TerrainRand::randomRotationX)
                                 .field("randomRotationY", &TerrainRand::randomRotationY)
                                 .field("randomRotationZ", &TerrainRand::randomRotationZ)
                                 .build();
    return info;
}

} // namespace hm::game::setpieces
