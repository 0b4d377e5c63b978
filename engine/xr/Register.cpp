#include "engine/xr/Register.hpp"

#include "engine/reflect/Registry.hpp"
#include "engine/xr/GazePointer.hpp"

namespace hm::xr {

void registerTypes(reflect::Registry& r) {
    r.add<GazePointer>();
}

} // namespace hm::xr
