/*
 * Describes a camera's properties and their limits to the reflection system, passes new values
 * through acceptsValue before they reach settings_, and keeps the world's RenderScene told of
 * which cameras are active. main() reads from the same scene that onActivate and onDeactivate
 * update.
 */
#include "engine/render/Camera.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "engine/render/RenderScene.hpp"

namespace hm::render {

const reflect::TypeInfo& Camera::staticType() {
    static const auto info =
        reflect::TypeBuilder<Camera>("Camera")
            .field("fieldOfView", &Camera::fieldOfView, &Camera::setFieldOfView)
            .range(1.0, 179.0, "deg")
            .field("nearClipPlane", &Camera::nearClipPlane, &Camera::setNearClipPlane)
            .above(0.0, "m")
            .field("farClipPlane", &Camera::farClipPlane, &Camera::setFarClipPlane)
            .above(0.0, "m")
            .field("depth", &Camera::depth, &Camera::setDepth)
            .field("backgroundColor", &Camera::backgroundColor, &Camera::setBackgroundColor)
            .range(0.0, 1.0)
            .check({"nearClipPlane", "farClipPlane"},
                   [](const Camera& c) -> std::string {
                       // The comparison is strict, so near 0.3 with far 0.3 gets the message, and
                       // so does a NaN on either side. The two plane setters each test one value
                       // alone, which leaves their order to this check.
                       if (c.farClipPlane() > c.nearClipPlane()) return {};
                       return "farClipPlane " + reflect::formatNumber(c.farClipPlane()) +
                              " m does not lie beyond nearClipPlane " +
                              reflect::formatNumber(c.nearClipPlane()) + " m";
                   })
            .build();
    return info;
}

Camera::Camera() {
    setHooks(None);
}

void Camera::setFieldOfView(float degrees) {
    if (acceptsValue("fieldOfView", degrees)) settings_.fieldOfView = degrees;
}

void Camera::setNearClipPlane(float metres) {
    if (acceptsValue("nearClipPlane", metres)) settings_.nearClipPlane = metres;
}

void Camera::setFarClipPlane(float metres) {
    if (acceptsValue("farClipPlane", metres)) settings_.farClipPlane = metres;
}

void Camera::setBackgroundColor(const glm::vec4& rgba) {
    // All four components are tested before the assignment, so one rejected component leaves the
    // old colour whole instead of partly replaced.
    for (int i = 0; i < 4; ++i)
        if (!acceptsValue("backgroundColor", rgba[i])) return;
    settings_.backgroundColor = rgba;
}

Camera* Camera::main(core::World& world) {
    auto* scene = world.findService<RenderScene>();
    return scene ? scene->mainCamera() : nullptr;
}

void Camera::onActivate() {
    world().service<RenderScene>().add(*this);
}

void Camera::onDeactivate() {
    // The lookup can yield null, in which case there is no scene to leave.
    if (auto* scene = world().findService<RenderScene>()) scene->remove(*this);
}

} // namespace hm::render
