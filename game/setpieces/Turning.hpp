#pragma once
// Turning toward things: the look rotation of a direction, and a turn by at most a number of
// degrees. Shared by the ships, the helicopter's look-at and anything else that faces a target.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <optional>

namespace hm::game::setpieces {

/// The rotation whose forward (+Z) points along `direction` with `up` as close to up as
/// possible; identity for a zero direction.
glm::quat lookRotation(const glm::vec3& direction, const glm::vec3& up = {0.0f, 1.0f, 0.0f});

/// `from` turned toward `to` by at most `maxDegrees` (reaching `to` when it is nearer), along the
/// shorter way round. [Limit: maxDegrees >= 0]
glm::quat rotateTowards(const glm::quat& from, const glm::quat& to, float maxDegrees);

/// The spherical interpolation from `a` to `b` by `t`, clamped to [0, 1], the shorter way round.
glm::quat slerpClamped(const glm::quat& a, const glm::quat& b, float t);

/// `q` reduced to a turn about the vertical axis: its x and z parts dropped, the rest
/// normalised. Nothing for a quaternion with no such part left (y and w both 0: a half turn
/// about a horizontal axis).
std::optional<glm::quat> yawOnly(const glm::quat& q);

} // namespace hm::game::setpieces
