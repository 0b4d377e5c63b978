#pragma once
// Internal: turns NavMeshSources into a tiled Detour mesh. Not part of the public API.

#include "core/Result.hpp"
#include "nav/Navigation.hpp"

#include <glm/glm.hpp>
#include <memory>
#include <vector>

class dtNavMesh;

namespace hm {

class NavMeshSource;

namespace nav {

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
Result<BuiltMesh> buildNavMesh(const std::vector<const NavMeshSource*>& sources,
                               const NavBuildSettings& settings);

} // namespace nav
} // namespace hm
