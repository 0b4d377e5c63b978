/*
 * Registers the kit's four components; the camera effects are plain structs held by behaviours, so
 * they are absent here.
 */
#include "engine/kit/Register.hpp"

#include "engine/kit/LoadingScreenKit.hpp"
#include "engine/kit/SpringArm.hpp"
#include "engine/reflect/Registry.hpp"

namespace hm::kit {

void registerTypes(reflect::Registry& r) {
    r.add<LoadSceneWithLoadingScreen>();
    r.add<OpenUrlButton>();
    r.add<RadialSliderFill>();
    r.add<SpringArm>();
}

} // namespace hm::kit
