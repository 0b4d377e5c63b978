#include "game/setpieces/Turning.hpp"

#include <algorithm>
#include <cmath>

namespace hm::game::setpieces {

glm::quat lookRotation(const glm::vec3& direction, const glm::vec3& up) {
    const float len = glm::length(direction);
    if (len < 1e-6f) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    const glm::vec3 dir = direction / len;
    // Looking straight along `up` leaves the roll open: take +Z as up then, as Transform::lookAt does.
    const glm::vec3 upward = std::fabs(glm::dot(dir, glm::normalize(up))) > 0.9999f ? glm::vec3(0, 0, 1) : up;
    // Left-handed look-at: +Z is forward, as our axes are.
    return glm::normalize(glm::quatLookAtLH(dir, upward));
}

glm::quat slerpClamped(const glm::quat& a, const glm::quat& b, float t) {
    return glm::normalize(glm::slerp(a, b, std::clamp(t, 0.0f, 1.0f)));
}

glm::quat rotateTowards(const glm::quat& from, const glm::quat& to, float maxDegrees) {
    const float dot = std::min(std::fabs(glm::dot(glm::normalize(from), glm::normalize(to))), 1.0f);
    const float angle = glm::degrees(2.0f * std::acos(dot));
    if (angle <= 1e-4f) return to;
    return slerpClamped(from, to, std::max(maxDegrees, 0.0f) / angle);
}

std::optional<glm::quat> yawOnly(const glm::quat& q) {
    const glm::quat flat(q.w, 0.0f, q.y, 0.0f);
    const float len = glm::length(flat);
    if (len < 1e-6f) return std::nullopt;
    return flat / len;
}

} // namespace hm::game::setpieces
