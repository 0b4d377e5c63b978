#pragma once
// TerrainRand: settings for scattering copies of a template over a terrain (how many, and which
// axes get a random rotation). It does nothing at run time; tools that lay out a level read it.

#include "engine/core/Behaviour.hpp"
#include "engine/core/Scene.hpp"

#include <memory>

namespace hm::game::setpieces {

class TerrainRand : public core::Behaviour {
    HM_COMPONENT(TerrainRand)
public:
    TerrainRand() { setHooks(None); }
    TerrainRand(const TerrainRand&) = default;

    /// What to scatter.
    std::shared_ptr<core::Template> prefab;
    /// How many copies.
    int count = 1000;
    bool randomRotationX = false;
    bool randomRotationY = false;
    bool randomRotationZ = false;
};

} // namespace hm::game::setpieces
