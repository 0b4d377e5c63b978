#pragma once
// ViewAnchor: keeps its object at a fixed place in the player's view — the eye camera turned by
// the head while the view follows it — so UI can hang in front of the player wherever they look,
// in a viewer (head) or flat (camera). The XR device places every active anchor in frame step
// 4, after the head has moved and before behaviours update, so their per-frame hooks see it
// where the view is now. The object's world position becomes eye + view × offset and its
// rotation the view's.

#include "engine/core/Behaviour.hpp"
#include "engine/core/Ref.hpp"
#include "engine/core/SceneObject.hpp"

#include <glm/glm.hpp>

namespace hm::xr {

/// Scene-set: the eye and where in its view the object sits.
struct ViewAnchorSettings {
    /// The eye; unset = the UI event system's camera (the main camera).
    core::Ref<core::SceneObject> eye;
    /// Where the object sits in the view's own axes (x right, y up, z ahead), metres.
    glm::vec3 offset{0.0f, 0.0f, 2.0f};
};

class ViewAnchor : public core::Behaviour, public ViewAnchorSettings {
    HM_COMPONENT(ViewAnchor)
public:
    ViewAnchor();

    /// Puts the object where the view says now (the device calls this every frame).
    void place();

    void onActivate() override;
    void onDeactivate() override;
};

} // namespace hm::xr
