#include "kit/Register.hpp"

#include "kit/LoadingScreenKit.hpp"
#include "kit/SpringArm.hpp"
#include "reflect/Registry.hpp"

namespace hm::kit {

void registerTypes(reflect::Registry& r) {
    r.add<LoadSceneWithLoadingScreen>();
    r.add<OpenUrlButton>();
    r.add<RadialSliderFill>();
    r.add<SpringArm>();
}

} // namespace hm::kit
