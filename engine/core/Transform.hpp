#pragma once
// Transform: where an object is. Local position, rotation (quaternion) and scale relative to
// the parent; world values are derived through the parent chain on demand.

#include "engine/core/Component.hpp"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace hm::core {

class Transform : public Component {
    HM_COMPONENT(Transform)
public:
    Transform() = default;
    Transform(const Transform&) = default;

    // ---- local -------------------------------------------------------------------------
    glm::vec3 localPosition{0.0f};
    glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale{1.0f};

    /// Local rotation as Euler angles in degrees (x pitch, y yaw, z roll; applied z, x, y).
    glm::vec3 localEulerAngles() const;
    void setLocalEulerAngles(const glm::vec3& degrees);

    // ---- world -------------------------------------------------------------------------
    glm::vec3 position() const;
    void setPosition(const glm::vec3& world);
    glm::quat rotation() const;
    void setRotation(const glm::quat& world);
    glm::vec3 eulerAngles() const;
    void setEulerAngles(const glm::vec3& degrees);
    /// World scale, ignoring rotation-induced shear.
    glm::vec3 lossyScale() const;
    glm::mat4 localToWorld() const;
    glm::mat4 worldToLocal() const;

    /// Unit vectors of the object's axes in world space (+Z forward, +X right, +Y up).
    glm::vec3 forward() const;
    glm::vec3 right() const;
    glm::vec3 up() const;

    glm::vec3 transformPoint(const glm::vec3& local) const;
    glm::vec3 inverseTransformPoint(const glm::vec3& world) const;
    glm::vec3 transformDirection(const glm::vec3& local) const;

    /// Turns forward (+Z) towards a world point, keeping `worldUp` as close to up as possible.
    void lookAt(const glm::vec3& worldPoint, const glm::vec3& worldUp = {0, 1, 0});
    /// Rotates about the object's own axes by Euler degrees.
    void rotate(const glm::vec3& eulerDegrees);
    /// Rotates about the object's own axis `axis` by `degrees`.
    void rotate(const glm::vec3& axis, float degrees);
    void translate(const glm::vec3& delta, bool inWorldSpace = false);

    Transform* parent() const;

    static glm::quat fromEuler(const glm::vec3& degrees);
    static glm::vec3 toEuler(const glm::quat& q);
};

} // namespace hm::core
