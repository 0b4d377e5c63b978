#pragma once
// Mesh: the shape a MeshRenderer draws ("mesh:" in scene files). Either a primitive (box,
// sphere, capsule, plane, cylinder) filling a `size` box centred on the object's origin, or an
// inline triangle list. Mesh data from scene files is content, so build() checks it and says
// what is wrong instead of trusting it.

#include "engine/core/Asset.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Result.hpp"

#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

namespace hm::render {

enum class MeshShape : int { Box = 0, Sphere = 1, Capsule = 2, Plane = 3, Cylinder = 4, Custom = 5 };

/// Triangles ready for drawing: one normal per vertex, three indices per triangle.
struct MeshData {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<std::uint32_t> indices;
    /// Smallest box around every position (both zero when empty).
    glm::vec3 boundsMin{0.0f}, boundsMax{0.0f};
};

class Mesh : public core::Asset {
    HM_ASSET(Mesh)
public:
    /// Most vertices an inline mesh may have.
    static constexpr std::size_t kMaxVertices = 1u << 20;

    /// Which primitive; Custom uses `vertices` and `indices`.
    MeshShape shape = MeshShape::Box;
    /// Extent of the primitive along x, y, z, metres (a plane uses x and z and faces +Y; a
    /// capsule's or cylinder's diameter is the smaller of x and z, its height y). [Limit: > 0]
    glm::vec3 size{1.0f};
    /// Custom shape: vertex positions, metres, in the object's space.
    std::vector<glm::vec3> vertices;
    /// Custom shape: three vertex indices per triangle; triangle (a, b, c) faces along
    /// (b - a) x (c - a), which gives its vertices' smooth normals. [Limit: each 0..vertices-1]
    std::vector<int> indices;

    /// The triangles of this mesh. Fails naming the problem for a non-positive or non-finite
    /// size, an unknown shape, or an inline list that is empty, too long, not a multiple of 3
    /// or indexes past the vertices.
    core::Result<MeshData> build() const;
};

} // namespace hm::render
