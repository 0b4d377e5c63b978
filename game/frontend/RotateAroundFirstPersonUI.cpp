/*
 * Places a panel at a pointer object and then turns it to the camera; either reference may be
 * unset, and its step is then skipped.
 */
#include "game/frontend/RotateAroundFirstPersonUI.hpp"

#include "engine/core/Reflection.hpp"

namespace hm::game::frontend {

const reflect::TypeInfo& RotateAroundFirstPersonUI::staticType() {
    using T = RotateAroundFirstPersonUI;
    static const auto info = reflect::TypeBuilder<T>("RotateAroundFirstPersonUI")
                                 .field("MainCamera", &T::MainCamera)
                                 .field("CameraPointer", &T::CameraPointer)
                                 .build();
    return info;
}

void RotateAroundFirstPersonUI::onUpdate() {
    core::Transform& t = transform();
    if (CameraPointer) {
        const glm::vec3 p = CameraPointer->transform().position();
        // With the pointer at (2, 3, 4) and the panel at height 1.5, the panel goes to (2, 1.5,
        // 4).
        t.setPosition({p.x, t.position().y, p.z});
    }
    // Turning comes after the move, since the direction to the camera depends on the new position.
    if (MainCamera) t.lookAt(MainCamera->transform().position());
}

} // namespace hm::game::frontend
