/*
 * Adds the three xr types to the reflection registry that the caller passes in.
 */
#include "engine/xr/Register.hpp"

#include "engine/reflect/Registry.hpp"
#include "engine/xr/GazePointer.hpp"
#include "engine/xr/StereoSwitch.hpp"
#include "engine/xr/ViewAnchor.hpp"

namespace hm::xr {

void registerTypes(reflect::Registry& r) {
    r.add<GazePointer>();
    r.add<ViewAnchor>();
    r.add<StereoSwitch>();
}

} // namespace hm::xr
