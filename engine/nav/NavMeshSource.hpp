#pragma once
// NavMeshSource: marks scene geometry the navigation mesh is built from. Put it next to the
// physics collider of the ground, ramps and walls. Walkable sources give the surfaces agents
// walk on; obstacle sources block and carve holes in whatever walkable surface lies under them.

#include "engine/core/Component.hpp"

#include <glm/glm.hpp>
#include <vector>

namespace hm::nav {

/// The shape of a navigation source, in the object's local space.
enum class NavShape : int {
    Box = 0,   ///< a box of `size`, centred on `center`
    Plane = 1, ///< a flat rectangle of size.x by size.z at `center`, facing local +Y
    Mesh = 2,  ///< the triangles `indices` over `vertices`; either winding (faces are taken as up-facing)
};

/// What a navigation source contributes.
enum class NavArea : int {
    Walkable = 0, ///< up-facing surfaces (within the maximum slope) become walkable
    Obstacle = 1, ///< solid and never walkable; its footprint is carved out of the mesh
};

/// What a navigation source contributes and where (scene-set; a spawn copies it).
struct NavMeshSourceSettings {
    NavShape shape = NavShape::Box;
    NavArea area = NavArea::Walkable;
    /// Full extents in local metres (box: x, y, z; plane: x and z), each 0 or more.
    glm::vec3 size{1.0f, 1.0f, 1.0f};
    /// Local offset of the shape's centre, metres.
    glm::vec3 center{0.0f};
    /// Mesh shape only: local vertex positions, metres.
    std::vector<glm::vec3> vertices;
    /// Mesh shape only: three vertex indices per triangle, each one of `vertices` (the mesh
    /// build reports any that is not).
    std::vector<int> indices;
};

class NavMeshSource : public core::Component, public NavMeshSourceSettings {
    HM_COMPONENT(NavMeshSource)
};

} // namespace hm::nav
