#pragma once
// Small helpers the encounter components share: safe list access, sounds on an object's
// audio source, activation through weak references and look rotations. Scene content is
// expected to fill every list and reference; these keep a missing one from crashing the game.

#include "engine/audio/AudioSource.hpp"
#include "engine/core/Ref.hpp"
#include "engine/core/SceneObject.hpp"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <vector>

namespace hm::game::encounter::detail {

/// Entry `i` of `list`, or a null clip when the list is too short.
inline std::shared_ptr<audio::AudioClip> clipAt(const std::vector<std::shared_ptr<audio::AudioClip>>& list,
                                                int i) {
    if (i < 0 || static_cast<std::size_t>(i) >= list.size()) return nullptr;
    return list[static_cast<std::size_t>(i)];
}

/// Entry `i` of a list of object references, or null.
inline core::SceneObject* objectAt(const std::vector<core::Ref<core::SceneObject>>& list, std::size_t i) {
    return i < list.size() ? list[i].get() : nullptr;
}

/// The audio source on `o`, or null.
inline audio::AudioSource* audioOf(const core::SceneObject* o) {
    return o ? o->getComponent<audio::AudioSource>() : nullptr;
}

/// Plays `clip` once over whatever `source` plays; nothing without a source or a clip.
inline void oneShot(audio::AudioSource* source, const std::shared_ptr<audio::AudioClip>& clip, float scale) {
    if (source && clip) source->playOneShot(clip, scale);
}

/// (Re)starts the clip assigned to the audio source of `o`.
inline void playAssigned(const core::SceneObject* o) {
    if (auto* s = audioOf(o)) s->play();
}

inline void setActive(core::SceneObject* o, bool active) {
    if (o) o->setActive(active);
}

/// The rotation whose forward (+Z) points along `direction`, keeping `up` as close to up as
/// possible; identity for a zero direction.
inline glm::quat lookRotation(const glm::vec3& direction, const glm::vec3& up = {0.0f, 1.0f, 0.0f}) {
    const float len = glm::length(direction);
    if (len < 1e-6f) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    const glm::vec3 z = direction / len;
    glm::vec3 x = glm::cross(up, z);
    if (glm::length(x) < 1e-6f) x = glm::cross(glm::vec3(0.0f, 0.0f, 1.0f), z);
    if (glm::length(x) < 1e-6f) x = glm::vec3(1.0f, 0.0f, 0.0f);
    x = glm::normalize(x);
    const glm::vec3 y = glm::cross(z, x);
    return glm::quat_cast(glm::mat3(x, y, z));
}

} // namespace hm::game::encounter::detail
