/*
 * Advances registered clip players and animators once per frame. Components add and remove
 * themselves; animate() then walks the players first and the animators second, each list in order
 * of registration. Entries are references that may read null, so the counts skip those, and they
 * are purged on removal and after each walk.
 */
#include "engine/anim/AnimationSystem.hpp"

#include "engine/anim/Animator.hpp"
#include "engine/anim/ClipPlayer.hpp"

#include <algorithm>

namespace hm::anim {

namespace {

template <class T> void addOnce(std::vector<core::Ref<T>>& list, T& item) {
    // Adding an item twice keeps one entry, so it is not advanced twice per frame.
    for (const auto& r : list)
        if (r.get() == &item) return;
    list.emplace_back(item);
}

template <class T> void removeFrom(std::vector<core::Ref<T>>& list, T& item) {
    std::erase_if(list, [&](const core::Ref<T>& r) { return r.get() == &item || !r.get(); });
}

template <class T> void advanceAll(std::vector<core::Ref<T>>& list, float dt) {
    // Events may activate or deactivate players: walk a snapshot and re-check each one.
    const auto snapshot = list;
    // An item added during this walk is not in the snapshot, so its first advance comes with the
    // next frame.
    for (const auto& r : snapshot)
        if (T* t = r.get(); t && t->isActiveAndEnabled()) t->advance(dt);
    std::erase_if(list, [](const core::Ref<T>& r) { return !r.get(); });
}

} // namespace

void AnimationSystem::animate(float dt) {
    advanceAll(players_, dt);
    advanceAll(animators_, dt);
}

void AnimationSystem::add(ClipPlayer& player) {
    addOnce(players_, player);
}
void AnimationSystem::remove(ClipPlayer& player) {
    removeFrom(players_, player);
}
void AnimationSystem::add(Animator& animator) {
    addOnce(animators_, animator);
}
void AnimationSystem::remove(Animator& animator) {
    removeFrom(animators_, animator);
}

std::size_t AnimationSystem::playerCount() const {
    return std::count_if(players_.begin(), players_.end(), [](const auto& r) { return r.get() != nullptr; });
}

std::size_t AnimationSystem::animatorCount() const {
    return std::count_if(animators_.begin(), animators_.end(),
                         [](const auto& r) { return r.get() != nullptr; });
}

} // namespace hm::anim
