#pragma once
// Camera: a view into the world. The main camera is the first active, enabled camera on an
// object tagged "MainCamera" (in activation order), found through the CameraRegistry service.

#include "engine/core/Behaviour.hpp"
#include "engine/core/Service.hpp"

#include <glm/glm.hpp>
#include <vector>

namespace hm::core {
class World;
} // namespace hm::core

namespace hm::render {

class Camera : public core::Behaviour {
    HM_COMPONENT(Camera)
public:
    Camera();
    Camera(const Camera& other);

    /// Vertical field of view, degrees. [Limit: 1..179]
    float fieldOfView = 60.0f;
    /// Near clip distance, metres. [Limit: > 0]
    float nearClipPlane = 0.3f;
    /// Far clip distance, metres. [Limit: > nearClipPlane]
    float farClipPlane = 1000.0f;
    /// Draw order among cameras; higher draws later.
    float depth = 0.0f;
    /// Colour of the empty view (where nothing is drawn and fog is off), RGBA 0..1.
    glm::vec4 backgroundColor{0.05f, 0.06f, 0.08f, 1.0f};

    /// The world's main camera, or null.
    static Camera* main(core::World& world);

    void onActivate() override;
    void onDeactivate() override;
};

/// The cameras that are active and enabled, in activation order.
class CameraRegistry : public core::Service {
public:
    static constexpr int kPhaseOrder = core::service_order::kCameras;
    explicit CameraRegistry(core::World&) {}
    /// The first listed camera whose object is tagged "MainCamera", or null.
    Camera* main() const;
    const std::vector<Camera*>& cameras() const { return cameras_; }

    void add(Camera& camera);
    void remove(Camera& camera);

private:
    std::vector<Camera*> cameras_;
};

} // namespace hm::render
