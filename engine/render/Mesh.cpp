/*
 * Turns a Mesh description into drawable MeshData: positions, normals, texture coordinates,
 * triangle indices and bounds. Mesh::build() sends a custom shape to custom(), which validates and
 * copies the mesh's own lists; the other shapes are generated from size through a Builder by
 * box(), lathe() and disc(). Triangles are wound counter-clockwise seen from outside in the
 * generated shapes, and bounds are computed last, once the positions are final.
 */
#include "engine/render/Mesh.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/SceneObject.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <string>

namespace hm::render {

const reflect::TypeInfo& Mesh::staticType() {
    static const auto info = reflect::TypeBuilder<Mesh>("Mesh")
                                 .field("shape", &Mesh::shape)
                                 .range(0, 5)
                                 .field("size", &Mesh::size)
                                 .atLeast(0.0, "m")
                                 .field("vertices", &Mesh::vertices)
                                 .field("indices", &Mesh::indices)
                                 .field("uvs", &Mesh::uvs)
                                 .build();
    return info;
}

namespace {

// A full turn takes 25 vertices, not 24, because the seam is stored twice. The capsule halves
// kRings for each hemisphere, so keep it even.
constexpr int kSegments = 24; // around
constexpr int kRings = 16;    // pole to pole

struct Builder {
    MeshData d;
    // Appends to the three vertex lists together so they stay the same length, and returns the new
    // vertex's index for use in tri() and quad().
    std::uint32_t vertex(glm::vec3 p, glm::vec3 n, glm::vec2 uv) {
        d.positions.push_back(p);
        d.normals.push_back(n);
        d.uvs.push_back(uv);
        return static_cast<std::uint32_t>(d.positions.size() - 1);
    }
    void tri(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        d.indices.insert(d.indices.end(), {a, b, c});
    }
    // Corners must be given in order around the edge; the split runs along a-c and both triangles
    // keep the winding of a, b, c, e.
    void quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t e) {
        tri(a, b, c);
        tri(a, c, e);
    }
};

void box(Builder& b, glm::vec3 h) {
    // One face per axis direction, four vertices each so every face has a flat normal. Seen
    // from outside, a face's texture runs right (u) and up (v); up is +Y on the sides and +Z
    // on the top and bottom. In our axes (+X right of +Z forward) that makes u x v = -n.
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {1.0f, -1.0f}) {
            glm::vec3 n(0.0f);
            n[axis] = sign;
            const glm::vec3 v = axis == 1 ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
            // For the +X face, n is (1,0,0) and v is (0,1,0), giving u = (0,0,1); u x v is then
            // (-1,0,0), so the reversed order below is used.
            const glm::vec3 u = glm::cross(n, v);
            const glm::vec3 c = n * h;
            const glm::vec3 du = u * h, dv = v * h;
            const auto i0 = b.vertex(c - du - dv, n, {0, 0}), i1 = b.vertex(c + du - dv, n, {1, 0}),
                       i2 = b.vertex(c + du + dv, n, {1, 1}), i3 = b.vertex(c - du + dv, n, {0, 1});
            // Counter-clockwise seen from outside: (u x v) must point along n.
            if (glm::dot(glm::cross(u, v), n) > 0)
                b.quad(i0, i1, i2, i3);
            else
                b.quad(i0, i3, i2, i1);
        }
}

// A surface of revolution around Y, given (radius, y, normal radial part, normal y) per ring.
struct Ring {
    float radius, y, nr, ny;
};

// Expects rings from top to bottom, since the winding and v both depend on it. v advances evenly
// by ring number, not by height, and the floor of 2 on the ring count keeps its divisor at 1 or
// more.
void lathe(Builder& b, const std::vector<Ring>& rings) {
    const auto first = static_cast<std::uint32_t>(b.d.positions.size());
    // Texture coordinates wrap once around (u) and run from the bottom ring to the top (v).
    const float last = static_cast<float>(std::max<std::size_t>(rings.size(), 2) - 1);
    for (std::size_t ri = 0; ri < rings.size(); ++ri) {
        const Ring& r = rings[ri];
        // The end angle repeats the first position with u = 1 instead of 0; sharing one vertex
        // would squeeze the whole texture backwards into the last segment.
        for (int s = 0; s <= kSegments; ++s) {
            const float t = static_cast<float>(s) / kSegments;
            const float a = glm::two_pi<float>() * t;
            const float cx = std::sin(a), cz = std::cos(a);
            b.vertex({r.radius * cx, r.y, r.radius * cz},
                     glm::normalize(glm::vec3(r.nr * cx, r.ny, r.nr * cz)),
                     {t, 1.0f - static_cast<float>(ri) / last});
        }
    }
    const std::uint32_t stride = kSegments + 1;
    for (std::size_t r = 0; r + 1 < rings.size(); ++r)
        for (std::uint32_t s = 0; s < kSegments; ++s) {
            // Each ring owns 25 consecutive vertices, so with first = 0, ring 1 and segment 2 give
            // top = 27 and bottom = 52. Starting from first lets the surface follow geometry
            // already in the builder.
            const std::uint32_t top = first + static_cast<std::uint32_t>(r) * stride + s,
                                bottom = top + stride;
            // Rings run top to bottom; angle grows from +Z towards +X.
            b.quad(top, bottom, bottom + 1, top + 1);
        }
}

// Caps get vertices of their own, so the edge between a cap and a side wall stays sharp instead of
// sharing a blended normal.
void disc(Builder& b, float radius, float y, float ny) {
    const auto centre = b.vertex({0, y, 0}, {0, ny, 0}, {0.5f, 0.5f});
    std::uint32_t prev = 0;
    for (int s = 0; s <= kSegments; ++s) {
        const float a = glm::two_pi<float>() * static_cast<float>(s) / kSegments;
        const auto v = b.vertex({radius * std::sin(a), y, radius * std::cos(a)}, {0, ny, 0},
                                {0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)});
        // The first pass only sets prev, as a triangle needs two rim points. Rim points run from
        // +Z towards +X, which is counter-clockwise from above, so a downward cap swaps them.
        if (s > 0) ny > 0 ? b.tri(centre, prev, v) : b.tri(centre, v, prev);
        prev = v;
    }
}

// Angles are measured from the top pole: 0 is up, pi/2 the equator, pi the bottom. Returns rings +
// 1 entries, both ends included, and rings must be above zero because it is the divisor.
std::vector<Ring> sphereRings(float radius, float centreY, float fromAngle, float toAngle, int rings) {
    std::vector<Ring> out;
    for (int i = 0; i <= rings; ++i) {
        const float t = fromAngle + (toAngle - fromAngle) * static_cast<float>(i) / static_cast<float>(rings);
        out.push_back({radius * std::sin(t), centreY + radius * std::cos(t), std::sin(t), std::cos(t)});
    }
    return out;
}

void scaleTo(MeshData& d, glm::vec3 s) {
    for (auto& p : d.positions)
        p *= s;
    // Normals are divided by the scale to stay perpendicular to the stretched surface. With s =
    // (2,1,1), a normal of (0.71,0.71,0) becomes about (0.45,0.89,0). No component of s may be
    // zero.
    for (auto& n : d.normals)
        n = glm::normalize(n / s);
}

void computeBounds(MeshData& d) {
    if (d.positions.empty()) return;
    d.boundsMin = d.boundsMax = d.positions.front();
    for (const auto& p : d.positions) {
        d.boundsMin = glm::min(d.boundsMin, p);
        d.boundsMax = glm::max(d.boundsMax, p);
    }
}

// Checks the lists before using them and fails with a message naming the mesh and the offending
// count or entry. The mesh's size plays no part: vertices are taken as they are.
core::Result<MeshData> custom(const Mesh& m) {
    const std::string who = "mesh '" + m.name + "': ";
    if (m.vertices.empty() || m.indices.empty())
        return core::fail(who + "a custom mesh needs vertices and indices");
    if (m.vertices.size() > Mesh::kMaxVertices)
        return core::fail(who + std::to_string(m.vertices.size()) + " vertices, more than the " +
                          std::to_string(Mesh::kMaxVertices) + " allowed");
    if (m.indices.size() % 3 != 0)
        return core::fail(who + std::to_string(m.indices.size()) +
                          " indices is not a whole number of triangles");
    for (std::size_t i = 0; i < m.vertices.size(); ++i)
        if (!std::isfinite(m.vertices[i].x) || !std::isfinite(m.vertices[i].y) ||
            !std::isfinite(m.vertices[i].z))
            return core::fail(who + "vertex " + std::to_string(i) + " is not a finite point");
    Builder b;
    b.d.positions = m.vertices;
    b.d.normals.assign(m.vertices.size(), glm::vec3(0.0f));
    if (!m.uvs.empty() && m.uvs.size() != m.vertices.size())
        return core::fail(who + std::to_string(m.uvs.size()) + " texture coordinates for " +
                          std::to_string(m.vertices.size()) + " vertices");
    for (std::size_t i = 0; i < m.uvs.size(); ++i)
        if (!std::isfinite(m.uvs[i].x) || !std::isfinite(m.uvs[i].y))
            return core::fail(who + "texture coordinate " + std::to_string(i) + " is not finite");
    if (m.uvs.empty()) {
        // Without its own coordinates a mesh is mapped from above, one repeat per metre.
        b.d.uvs.reserve(m.vertices.size());
        for (const auto& v : m.vertices)
            b.d.uvs.emplace_back(v.x, v.z);
    } else {
        b.d.uvs = m.uvs;
    }
    for (std::size_t i = 0; i < m.indices.size(); ++i) {
        const int v = m.indices[i];
        // This must come before the normal pass, which uses the indices to read vertices
        // unchecked. The negative test comes first because the cast would turn -1 into a huge
        // number.
        if (v < 0 || static_cast<std::size_t>(v) >= m.vertices.size())
            return core::fail(who + "index " + std::to_string(i) + " is " + std::to_string(v) +
                              ", outside 0.." + std::to_string(m.vertices.size() - 1));
        b.d.indices.push_back(static_cast<std::uint32_t>(v));
    }
    // Smooth normals: each vertex takes the area-weighted sum of its triangles' normals.
    for (std::size_t t = 0; t < b.d.indices.size(); t += 3) {
        const auto a = b.d.indices[t], c1 = b.d.indices[t + 1], c2 = b.d.indices[t + 2];
        // The cross product is left unnormalised: its length is twice the triangle's area, which
        // provides the weighting. Its direction follows the winding.
        const glm::vec3 n = glm::cross(m.vertices[c1] - m.vertices[a], m.vertices[c2] - m.vertices[a]);
        b.d.normals[a] += n;
        b.d.normals[c1] += n;
        b.d.normals[c2] += n;
    }
    // A vertex used by no triangle, or only by triangles of zero area, has a zero sum that cannot
    // be normalised, so it points up.
    for (auto& n : b.d.normals)
        n = glm::length(n) > 0.0f ? glm::normalize(n) : glm::vec3(0, 1, 0);
    // A member of a local is not moved implicitly on return; without std::move the lists would be
    // copied.
    return std::move(b.d);
}

} // namespace

core::Result<MeshData> Mesh::build() const {
    if (shape == MeshShape::Custom) {
        auto d = custom(*this);
        if (d.ok()) computeBounds(*d);
        return d;
    }
    const std::string who = "mesh '" + name + "': ";
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(size[i]) || size[i] <= 0.0f) {
            // A plane has no thickness: its y is free.
            if (shape == MeshShape::Plane && i == 1) continue;
            return core::fail(who + "size must be positive on x, y and z");
        }
    Builder b;
    switch (shape) {
    case MeshShape::Box:
        box(b, size * 0.5f);
        break;
    case MeshShape::Sphere:
        // Builds a sphere of diameter 1, so scaling by size makes size the full extent on each
        // axis and allows ellipsoids.
        lathe(b, sphereRings(0.5f, 0.0f, 0.0f, glm::pi<float>(), kRings));
        scaleTo(b.d, size);
        break;
    case MeshShape::Plane: {
        const glm::vec3 n(0, 1, 0);
        const float hx = size.x * 0.5f, hz = size.z * 0.5f;
        const auto i0 = b.vertex({-hx, 0, -hz}, n, {0, 0}), i1 = b.vertex({hx, 0, -hz}, n, {1, 0}),
                   i2 = b.vertex({hx, 0, hz}, n, {1, 1}), i3 = b.vertex({-hx, 0, hz}, n, {0, 1});
        // This order makes the single face point up, matching n.
        b.quad(i0, i3, i2, i1);
        break;
    }
    case MeshShape::Cylinder: {
        // The smaller of x and z sets the radius, so the section stays round: size (2,3,1) gives r
        // = 0.5 and h = 1.5.
        const float r = std::min(size.x, size.z) * 0.5f, h = size.y * 0.5f;
        lathe(b, {{r, h, 1, 0}, {r, -h, 1, 0}});
        disc(b, r, h, 1.0f);
        disc(b, r, -h, -1.0f);
        break;
    }
    case MeshShape::Capsule: {
        const float r = std::min(size.x, size.z) * 0.5f;
        // Size (1,2,1) gives r = 0.5 and half = 0.5, total height 2. With y = 0.5 the clamp yields
        // 0 and the result is a sphere of height 1, taller than asked.
        const float half = std::max(size.y * 0.5f - r, 0.0f); // half the straight part
        auto rings = sphereRings(r, half, 0.0f, glm::half_pi<float>(), kRings / 2);
        auto lower = sphereRings(r, -half, glm::half_pi<float>(), glm::pi<float>(), kRings / 2);
        // Both halves contribute an equator ring, at +half and -half; the band lathe() puts
        // between them is the straight wall.
        rings.insert(rings.end(), lower.begin(), lower.end());
        lathe(b, rings);
        break;
    }
    default:
        return core::fail(who + "unknown shape " + std::to_string(static_cast<int>(shape)));
    }
    computeBounds(b.d);
    return std::move(b.d);
}

} // namespace hm::render
