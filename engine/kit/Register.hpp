#pragma once
// Type registration of the kit: the loading-screen kit's actions and the camera spring arm.

namespace hm::reflect {
class Registry;
}

namespace hm::kit {

/// Adds the kit's components to `r`.
void registerTypes(reflect::Registry& r);

} // namespace hm::kit
