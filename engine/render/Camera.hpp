#pragma once
// Camera: a view into the world. It joins the render scene while active and enabled; the main
// camera is the first of those (in activation order) on an object tagged "MainCamera".

#include "engine/core/Behaviour.hpp"

#include <glm/glm.hpp>

namespace hm::core {
class World;
} // namespace hm::core

namespace hm::render {

/// A camera's scene-set values (ranges in Camera's reflection).
struct CameraSettings {
    /// Vertical field of view, degrees.
    float fieldOfView = 60.0f;
    /// Near clip distance, metres. Above zero: depth precision is spread between near and far.
    float nearClipPlane = 0.3f;
    /// Far clip distance, metres; drawn as at least a hair beyond nearClipPlane.
    float farClipPlane = 1000.0f;
    /// Draw order among cameras; higher draws later.
    float depth = 0.0f;
    /// Colour of the empty view (where nothing is drawn and fog is off), RGBA 0..1.
    glm::vec4 backgroundColor{0.05f, 0.06f, 0.08f, 1.0f};
};

class Camera : public core::Behaviour {
    HM_COMPONENT(Camera)
public:
    using Settings = CameraSettings;
    Camera();

    const Settings& settings() const { return settings_; }
    float fieldOfView() const { return settings_.fieldOfView; }
    void setFieldOfView(float degrees);
    float nearClipPlane() const { return settings_.nearClipPlane; }
    void setNearClipPlane(float metres);
    float farClipPlane() const { return settings_.farClipPlane; }
    void setFarClipPlane(float metres);
    float depth() const { return settings_.depth; }
    void setDepth(float depth) { settings_.depth = depth; }
    const glm::vec4& backgroundColor() const { return settings_.backgroundColor; }
    void setBackgroundColor(const glm::vec4& rgba);

    /// The world's main camera, or null.
    static Camera* main(core::World& world);

    void onActivate() override;
    void onDeactivate() override;

private:
    Settings settings_;
};

} // namespace hm::render
