/*
 * Stores a position, rotation and scale relative to the parent and derives world values from them
 * on request. Nothing is cached: each world query climbs the parent chain, so moving a parent
 * shows in its descendants at once, and cost grows with depth. World setters work the other way,
 * converting the given value into the parent's space before storing it.
 */
#include "engine/core/Transform.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/SceneObject.hpp"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

namespace hm::core {

const reflect::TypeInfo& Transform::staticType() {
    static const auto info = reflect::TypeBuilder<Transform>("Transform").build();
    return info;
}

namespace {
// Maps an angle into 0 up to 360, so -90 becomes 270. The last step turns values a hair under 360
// into 0; a tiny negative angle can also round to exactly 360 when 360 is added.
float wrapDegrees(float d) {
    d = std::fmod(d, 360.0f);
    if (d < 0.0f) d += 360.0f;
    if (d >= 360.0f - 1e-4f) d = 0.0f;
    return d;
}
} // namespace

// Euler angles apply roll (z), then pitch (x), then yaw (y): R = Ry * Rx * Rz.
glm::quat Transform::fromEuler(const glm::vec3& deg) {
    const glm::vec3 r = glm::radians(deg);
    const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    return glm::normalize(qy * qx * qz);
}

glm::vec3 Transform::toEuler(const glm::quat& q) {
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q)); // m[col][row]
    // For this rotation order the element equals minus the sine of the pitch, which is why
    // asin(-m12) recovers it.
    const float m12 = m[2][1];
    float x, y, z;
    if (std::abs(m12) < 0.99999f) {
        x = std::asin(-m12);
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else { // looking straight up or down: fold roll into yaw
        // Within about 0.26 degrees of vertical, yaw and roll turn about the same axis and cannot
        // be told apart. Pitch 90, yaw 30, roll 10 comes back as pitch 90, yaw 20, roll 0: other
        // angles, same rotation.
        x = m12 < 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    return {wrapDegrees(glm::degrees(x)), wrapDegrees(glm::degrees(y)), wrapDegrees(glm::degrees(z))};
}

Transform* Transform::parent() const {
    SceneObject* p = object().parent();
    return p ? &p->transform() : nullptr;
}

glm::vec3 Transform::localEulerAngles() const {
    return toEuler(localRotation);
}
void Transform::setLocalEulerAngles(const glm::vec3& degrees) {
    localRotation = fromEuler(degrees);
}

glm::mat4 Transform::localToWorld() const {
    // The rightmost factor acts first: scale, then rotate, then move, the same order as in
    // transformPoint.
    glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition) * glm::mat4_cast(localRotation) *
                  glm::scale(glm::mat4(1.0f), localScale);
    if (const Transform* p = parent()) m = p->localToWorld() * m;
    return m;
}

glm::mat4 Transform::worldToLocal() const {
    return glm::inverse(localToWorld());
}

glm::vec3 Transform::position() const {
    const Transform* p = parent();
    return p ? p->transformPoint(localPosition) : localPosition;
}

void Transform::setPosition(const glm::vec3& world) {
    const Transform* p = parent();
    localPosition = p ? p->inverseTransformPoint(world) : world;
}

glm::quat Transform::rotation() const {
    const Transform* p = parent();
    // The parent's rotation goes on the left because it applies after the local one. Normalizing
    // keeps rounding errors from building up along the chain.
    return p ? glm::normalize(p->rotation() * localRotation) : localRotation;
}

void Transform::setRotation(const glm::quat& world) {
    const Transform* p = parent();
    // Solves parent * local = world for the local rotation.
    localRotation = p ? glm::normalize(glm::inverse(p->rotation()) * world) : glm::normalize(world);
}

glm::vec3 Transform::eulerAngles() const {
    return toEuler(rotation());
}
void Transform::setEulerAngles(const glm::vec3& degrees) {
    setRotation(fromEuler(degrees));
}

// Multiplies scales per axis and ignores rotations between levels. With a parent scale of (2, 1,
// 1) and a child turned 90 degrees about z, it reports 2 for the child's x, though that axis lies
// along the parent's unscaled y.
glm::vec3 Transform::lossyScale() const {
    const Transform* p = parent();
    return p ? p->lossyScale() * localScale : localScale;
}

glm::vec3 Transform::forward() const {
    return rotation() * glm::vec3(0, 0, 1);
}
glm::vec3 Transform::right() const {
    return rotation() * glm::vec3(1, 0, 0);
}
glm::vec3 Transform::up() const {
    return rotation() * glm::vec3(0, 1, 0);
}

glm::vec3 Transform::transformPoint(const glm::vec3& local) const {
    glm::vec3 p = localRotation * (localScale * local) + localPosition;
    if (const Transform* t = parent()) p = t->transformPoint(p);
    return p;
}

// Undoes transformPoint in reverse, outermost ancestor first. With position 1 and scale 2 on an
// unrotated axis, local 3 maps to 7, and (7 - 1) / 2 gives 3 again. Scale components must be
// nonzero because of the division.
glm::vec3 Transform::inverseTransformPoint(const glm::vec3& world) const {
    glm::vec3 p = world;
    if (const Transform* t = parent()) p = t->inverseTransformPoint(p);
    p = glm::inverse(localRotation) * (p - localPosition);
    return p / localScale;
}

glm::vec3 Transform::transformDirection(const glm::vec3& local) const {
    return rotation() * local;
}

void Transform::lookAt(const glm::vec3& worldPoint, const glm::vec3& worldUp) {
    glm::vec3 dir = worldPoint - position();
    // A target closer than a millionth of a unit gives no usable direction, so the rotation stays
    // as it is.
    if (glm::dot(dir, dir) < 1e-12f) return;
    dir = glm::normalize(dir);
    glm::vec3 up = worldUp;
    if (std::abs(glm::dot(dir, glm::normalize(up))) > 0.9999f) up = glm::vec3(0, 0, 1);
    // quatLookAtLH keeps +Z as forward, as our axes are.
    setRotation(glm::quatLookAtLH(dir, up));
}

void Transform::rotate(const glm::vec3& eulerDegrees) {
    // Multiplying on the right turns about the object's own current axes, not the parent's.
    localRotation = glm::normalize(localRotation * fromEuler(eulerDegrees));
}

// The axis is in the object's own space and may have any length but zero, as it is normalized
// here.
void Transform::rotate(const glm::vec3& axis, float degrees) {
    localRotation =
        glm::normalize(localRotation * glm::angleAxis(glm::radians(degrees), glm::normalize(axis)));
}

// Distances are world units in both modes; the flag only picks the axes. Under a parent scaled by
// 2, moving 1 unit changes localPosition by 0.5.
void Transform::translate(const glm::vec3& delta, bool inWorldSpace) {
    if (inWorldSpace)
        setPosition(position() + delta);
    else
        setPosition(position() + rotation() * delta);
}

} // namespace hm::core
