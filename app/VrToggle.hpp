#pragma once
// VrToggle: the V key of a window run switches VR on or off — two lens-corrected eyes side by
// side (the phone in its viewer) or one flat view — whatever the scene chose. Turning VR on
// loads the "cardboard" device first when none is loaded.

#include "engine/core/Service.hpp"

namespace hm::core {
class World;
} // namespace hm::core

namespace hm::bootstrap {

class VrToggle : public core::Service {
public:
    explicit VrToggle(core::World& world) : world_(world) {}
    /// Frame step 4: reads this frame's V.
    void beforeUpdate(float dt) override;

private:
    core::World& world_;
};

} // namespace hm::bootstrap
