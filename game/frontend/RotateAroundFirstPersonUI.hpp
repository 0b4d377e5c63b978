#pragma once
// RotateAroundFirstPersonUI: keeps a UI panel in front of the player. Every frame the panel
// takes the horizontal position of CameraPointer (an object ahead of the camera), keeps its own
// height, and turns to face MainCamera.

#include "engine/core/Behaviour.hpp"
#include "engine/core/Ref.hpp"
#include "engine/core/SceneObject.hpp"

namespace hm::game::frontend {

class RotateAroundFirstPersonUI : public core::Behaviour {
    HM_COMPONENT(RotateAroundFirstPersonUI)
public:
    RotateAroundFirstPersonUI() { setHooks(Update); }
    RotateAroundFirstPersonUI(const RotateAroundFirstPersonUI&) = default;

    /// The camera the panel faces.
    core::Ref<core::SceneObject> MainCamera;
    /// The object whose horizontal position the panel follows.
    core::Ref<core::SceneObject> CameraPointer;

    void onUpdate() override;
};

} // namespace hm::game::frontend
