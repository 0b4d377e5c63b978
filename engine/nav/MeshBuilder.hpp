#pragma once
// Internal: turns NavMeshSources into a tiled Detour mesh. Not part of the public API.

#include "engine/core/Result.hpp"
#include "engine/nav/Navigation.hpp"

#include <glm/glm.hpp>
#include <memory>
#include <vector>

class dtNavMesh;

namespace hm::nav {

class NavMeshSource;

struct NavMeshDeleter {
    void operator()(dtNavMesh* mesh) const;
};
using NavMeshPtr = std::unique_ptr<dtNavMesh, NavMeshDeleter>;

struct BuiltMesh {
    NavMeshPtr mesh;
    NavMeshStats stats;
};

/// Builds a mesh from the given sources (world poses taken from their Transforms now). Fails
/// naming the first bad source, or the Recast step that failed.
core::Result<BuiltMesh> buildNavMesh(const std::vector<const NavMeshSource*>& sources,
                                     const NavBuildSettings& settings);

} // namespace hm::nav
