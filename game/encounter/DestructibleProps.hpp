#pragma once
// DestructibleProps: a prop or lamp the axe knocks loose. On the axe's touch a lamp goes dark,
// and the prop turns from a kinematic trigger into a solid body that falls and can be pushed.

#include "core/Behaviour.hpp"
#include "core/SceneObject.hpp"

namespace hm::game::encounter {

class DestructibleProps : public Behaviour {
    HM_COMPONENT(DestructibleProps)
public:
    DestructibleProps() { setHooks(None); }
    DestructibleProps(const DestructibleProps&) = default;

    /// The prop is a lamp.
    bool Lights = false;
    /// The lamp's light.
    Ref<SceneObject> Lamp;
    /// The object whose renderer's material glows.
    Ref<SceneObject> MeshEmmisive;

    void onTriggerEnter(Collider& other) override;
};

} // namespace hm::game::encounter
