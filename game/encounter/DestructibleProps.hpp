#pragma once
// DestructibleProps: a prop or lamp the axe knocks loose. On the axe's touch a lamp goes dark,
// and the prop turns from a kinematic trigger into a solid body that falls and can be pushed.

#include "engine/core/Behaviour.hpp"
#include "engine/core/SceneObject.hpp"

namespace hm::game::encounter {

class DestructibleProps : public core::Behaviour {
    HM_COMPONENT(DestructibleProps)
public:
    DestructibleProps() { setHooks(None); }
    DestructibleProps(const DestructibleProps&) = default;

    /// The prop is a lamp.
    bool Lights = false;
    /// The lamp's light.
    core::Ref<core::SceneObject> Lamp;
    /// The object whose renderer's material glows.
    core::Ref<core::SceneObject> MeshEmmisive;

    void onTriggerEnter(physics::Collider& other) override;
};

} // namespace hm::game::encounter
