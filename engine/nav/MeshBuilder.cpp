/*
 * Builds a tiled Detour navigation mesh from scene sources. After the settings are validated, the
 * sources become world-space triangles, plus a convex footprint for obstacles, gathered in one
 * Geometry. Its bounds define a tile grid, and each tile runs the Recast steps over the triangles
 * that touch it, from heightfield through carving and erosion to polygons. The packed tile data is
 * then handed to the mesh, which takes ownership. An error in any source or tile ends the whole
 * build, while a tile without walkable surface is skipped.
 */
#include "engine/nav/MeshBuilder.hpp"

#include "engine/core/SceneObject.hpp"
#include "engine/core/Transform.hpp"
#include "engine/nav/NavMeshSource.hpp"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>

namespace hm::nav {

void NavMeshDeleter::operator()(dtNavMesh* mesh) const {
    // The mesh comes from Detour's own allocator, so it has to go back through Detour rather than
    // through delete.
    dtFreeNavMesh(mesh);
}

namespace {

// Polygon flag every walkable polygon carries: Detour's default filter never matches flag 0.
constexpr unsigned short kWalkFlag = 1;
// Recast's polygon limit per tile when Detour uses 32-bit references is set by the tile bits.
constexpr int kRefBits = 22;

// This and the next four deleters pair each Recast object with its matching free function, so the
// early returns in buildTile() release whatever was built so far.
struct HeightfieldDeleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactDeleter {
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContourDeleter {
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshDeleter {
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct DetailDeleter {
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

// An obstacle's footprint: carved out of every walkable span between ymin and ymax.
struct Carve {
    std::vector<float> hull; // x, y, z triplets (y unused by Recast here)
    float ymin = 0, ymax = 0;
    float minX = 0, minZ = 0, maxX = 0, maxZ = 0;
};

// All sources merged in world space. Triangle t owns tris[t * 3] onwards, walkable[t] and
// triBounds[t * 4] onwards, so these arrays must grow together. The values in tris count vertices,
// not floats.
struct Geometry {
    std::vector<float> verts;
    std::vector<int> tris;
    std::vector<unsigned char> walkable; // per triangle: 1 from a walkable source, 0 from an obstacle
    std::vector<float> triBounds;        // per triangle: minX, minZ, maxX, maxZ
    std::vector<Carve> carves;
    // Starts inverted, so the first source's min and max replace both values.
    glm::vec3 bmin{1e30f}, bmax{-1e30f};
    bool anyWalkable = false;
};

bool finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

std::string describe(const NavMeshSource& s) {
    return "NavMeshSource on '" + s.object().name() + "'";
}

// Convex hull of points on the ground plane (monotone chain).
std::vector<glm::vec2> hull2d(std::vector<glm::vec2> pts) {
    // The chain relies on points ordered by x, then y. Duplicates are removed so that the size
    // test below counts distinct points.
    std::sort(pts.begin(), pts.end(), [](auto a, auto b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    pts.erase(std::unique(pts.begin(), pts.end()), pts.end());
    if (pts.size() < 3) return pts;
    // Positive when o, a, b turn left and zero when they lie on a line; popping on <= 0 therefore
    // drops collinear points too.
    auto cross = [](glm::vec2 o, glm::vec2 a, glm::vec2 b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    std::vector<glm::vec2> h(pts.size() * 2);
    std::size_t k = 0;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        while (k >= 2 && cross(h[k - 2], h[k - 1], pts[i]) <= 0)
            --k;
        h[k++] = pts[i];
    }
    // The second chain walks back over the points. Starting t at k + 1 keeps it from popping
    // anything that belongs to the first chain.
    for (std::size_t i = pts.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross(h[k - 2], h[k - 1], pts[i - 1]) <= 0)
            --k;
        h[k++] = pts[i - 1];
    }
    // The second chain ends on the starting point again, so that last entry is dropped. A unit
    // square with an extra point in its centre reaches k = 5 and leaves the four corners.
    h.resize(k - 1);
    return h;
}

core::Result<void> addSource(Geometry& g, const NavMeshSource& s) {
    // Runs for each shape, so a Mesh source with a bad size is refused as well, although its
    // points come from vertices alone.
    if (!finite(s.size) || s.size.x < 0 || s.size.y < 0 || s.size.z < 0)
        return core::fail(describe(s) + ": size must be finite and >= 0");
    if (!finite(s.center)) return core::fail(describe(s) + ": center must be finite");

    std::vector<glm::vec3> local;
    std::vector<int> idx;
    const glm::vec3 h = s.size * 0.5f;
    const glm::vec3& c = s.center;
    switch (s.shape) {
    case NavShape::Box:
        // The bits of i pick the side on x, y and z: corner 5 is +x, -y, +z. The index list below
        // depends on this numbering.
        for (int i = 0; i < 8; ++i)
            local.push_back(c + glm::vec3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z));
        idx = {0, 4, 1, 1, 4, 5, 2, 3, 6, 3, 7, 6, 0, 1, 2, 1, 3, 2,
               4, 6, 5, 5, 6, 7, 0, 2, 4, 2, 6, 4, 1, 5, 3, 3, 5, 7};
        break;
    case NavShape::Plane:
        // A plane lies at the centre's height; size.y plays no part.
        local = {c + glm::vec3(-h.x, 0, -h.z), c + glm::vec3(h.x, 0, -h.z), c + glm::vec3(-h.x, 0, h.z),
                 c + glm::vec3(h.x, 0, h.z)};
        idx = {0, 2, 1, 1, 2, 3};
        break;
    case NavShape::Mesh:
        if (s.indices.size() % 3 != 0)
            return core::fail(describe(s) + ": " + std::to_string(s.indices.size()) +
                              " indices is not a whole number of triangles");
        for (std::size_t i = 0; i < s.vertices.size(); ++i)
            if (!finite(s.vertices[i]))
                return core::fail(describe(s) + ": vertex " + std::to_string(i) + " is not finite");
        // The world[] lookups further down are unchecked, so each index has to be proved in range
        // here.
        for (int i : s.indices)
            if (i < 0 || static_cast<std::size_t>(i) >= s.vertices.size())
                return core::fail(describe(s) + ": index " + std::to_string(i) + " is outside its " +
                                  std::to_string(s.vertices.size()) + " vertices");
        local = s.vertices;
        idx = s.indices;
        break;
    default:
        return core::fail(describe(s) + ": unknown shape " + std::to_string(static_cast<int>(s.shape)));
    }
    if (s.area != NavArea::Walkable && s.area != NavArea::Obstacle)
        return core::fail(describe(s) + ": unknown area " + std::to_string(static_cast<int>(s.area)));
    // A mesh without triangles is accepted but adds nothing, and it does not count as a walkable
    // source.
    if (idx.empty()) return {};

    const glm::mat4 m = s.object().transform().localToWorld();
    // Shifts this source's indices past the vertices already merged: after a single box, 24 floats
    // are stored and base is 8.
    const int base = static_cast<int>(g.verts.size() / 3);
    std::vector<glm::vec3> world;
    world.reserve(local.size());
    for (const auto& v : local) {
        const glm::vec3 w = glm::vec3(m * glm::vec4(v, 1.0f));
        // Earlier points of this source are already in g at this moment, so the caller must
        // discard g on failure, as buildNavMesh() does.
        if (!finite(w)) return core::fail(describe(s) + ": its transform gives non-finite points");
        world.push_back(w);
        g.verts.insert(g.verts.end(), {w.x, w.y, w.z});
    }
    const bool walk = s.area == NavArea::Walkable;
    for (std::size_t t = 0; t + 2 < idx.size(); t += 3) {
        int a = idx[t], b = idx[t + 1], d = idx[t + 2];
        // Recast takes a face as up-facing by its winding; accept either so authors and mirrored
        // transforms cannot turn a floor into nothing.
        const glm::vec3 n = glm::cross(world[b] - world[a], world[d] - world[a]);
        // Swapping two corners reverses the normal. Corners (0,0,0), (1,0,0), (0,0,1) give a
        // normal of (0,-1,0), so the last two trade places.
        if (n.y < 0) std::swap(b, d);
        g.tris.insert(g.tris.end(), {base + a, base + b, base + d});
        g.walkable.push_back(walk ? 1 : 0);
        const glm::vec3 lo = glm::min(world[a], glm::min(world[b], world[d]));
        const glm::vec3 hi = glm::max(world[a], glm::max(world[b], world[d]));
        g.triBounds.insert(g.triBounds.end(), {lo.x, lo.z, hi.x, hi.z});
    }
    glm::vec3 lo(1e30f), hi(-1e30f);
    // Goes through the indices rather than the vertices, so a vertex that no triangle uses cannot
    // stretch the bounds of the level.
    for (int i : idx) {
        lo = glm::min(lo, world[i]);
        hi = glm::max(hi, world[i]);
    }
    g.bmin = glm::min(g.bmin, lo);
    g.bmax = glm::max(g.bmax, hi);
    if (walk) {
        g.anyWalkable = true;
    } else {
        std::vector<glm::vec2> pts;
        for (int i : idx)
            pts.emplace_back(world[i].x, world[i].z);
        auto hull = hull2d(std::move(pts));
        // A footprint that collapses to a line or a point, such as a single upright triangle's,
        // carves nothing; its triangles are still rasterised as solid.
        if (hull.size() >= 3) {
            Carve cv;
            for (auto p : hull)
                cv.hull.insert(cv.hull.end(), {p.x, lo.y, p.y});
            cv.ymin = lo.y;
            cv.ymax = hi.y;
            cv.minX = lo.x;
            cv.minZ = lo.z;
            cv.maxX = hi.x;
            cv.maxZ = hi.z;
            g.carves.push_back(std::move(cv));
        }
    }
    return {};
}

bool overlaps(float aminX, float aminZ, float amaxX, float amaxZ, const float* bmin, const float* bmax) {
    // Compares x and z only; bmin and bmax are x, y, z triplets, hence index 2. Boxes that merely
    // touch count as overlapping.
    return aminX <= bmax[0] && amaxX >= bmin[0] && aminZ <= bmax[2] && amaxZ >= bmin[2];
}

// Builds one tile's Detour data; null data with ok() when the tile holds nothing walkable.
struct TileData {
    // An owning raw pointer from Detour's allocator: the receiver must hand it to the mesh or
    // release it with dtFree.
    unsigned char* data = nullptr;
    int size = 0;
    int polys = 0;
};

core::Result<TileData> buildTile(rcContext& ctx, const Geometry& g, const rcConfig& base, int tx, int tz,
                                 const NavBuildSettings& s, int maxPolys) {
    rcConfig cfg = base;
    const float tileWorld = static_cast<float>(cfg.tileSize) * cfg.cs;
    const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
    // The tile is padded by the border on each side, so geometry just past the seam shapes its
    // edge. With tileSize 64, cs 0.25 and borderSize 5, tile 1 spans 16 to 32 from the origin and
    // is padded to 14.75 to 33.25. The height range stays that of the whole level.
    cfg.bmin[0] = base.bmin[0] + static_cast<float>(tx) * tileWorld - border;
    cfg.bmin[2] = base.bmin[2] + static_cast<float>(tz) * tileWorld - border;
    cfg.bmax[0] = base.bmin[0] + static_cast<float>(tx + 1) * tileWorld + border;
    cfg.bmax[2] = base.bmin[2] + static_cast<float>(tz + 1) * tileWorld + border;
    // The grid must match the padded bounds: 64 + 2 * 5 = 74 cells, which is 18.5 units at cs
    // 0.25.
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.tileSize + cfg.borderSize * 2;

    std::vector<int> tris;
    std::vector<unsigned char> areas;
    bool anyWalkable = false;
    const std::size_t ntris = g.walkable.size();
    for (std::size_t t = 0; t < ntris; ++t) {
        const float* b = &g.triBounds[t * 4];
        if (!overlaps(b[0], b[1], b[2], b[3], cfg.bmin, cfg.bmax)) continue;
        tris.insert(tris.end(), {g.tris[t * 3], g.tris[t * 3 + 1], g.tris[t * 3 + 2]});
        // Obstacles rasterise as solid but never walkable; walkable faces are marked by slope below.
        areas.push_back(0);
        anyWalkable = anyWalkable || g.walkable[t];
    }
    // A tile touched only by obstacles, or by nothing, can yield no polygons, so the costly steps
    // are skipped.
    if (!anyWalkable) return TileData{};
    const int nt = static_cast<int>(areas.size());
    const int nv = static_cast<int>(g.verts.size() / 3);
    {
        // Mark only the walkable sources' triangles by slope; the area array starts zeroed.
        std::vector<int> walkTris;
        // For each walkable triangle, its position among this tile's triangles. If the tile holds
        // an obstacle triangle followed by two walkable ones, this becomes {1, 2}.
        std::vector<int> walkSlot;
        std::size_t k = 0;
        for (std::size_t t = 0; t < ntris; ++t) {
            const float* b = &g.triBounds[t * 4];
            // Must stay the same test as in the first pass, because k has to count exactly the
            // triangles that received an entry in areas.
            if (!overlaps(b[0], b[1], b[2], b[3], cfg.bmin, cfg.bmax)) continue;
            if (g.walkable[t]) {
                walkTris.insert(walkTris.end(), {g.tris[t * 3], g.tris[t * 3 + 1], g.tris[t * 3 + 2]});
                walkSlot.push_back(static_cast<int>(k));
            }
            ++k;
        }
        std::vector<unsigned char> walkAreas(walkSlot.size(), 0);
        // Recast writes only the entries of triangles flatter than the slope limit, so steeper
        // ones keep the zero set above and end up solid but not walkable.
        rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, g.verts.data(), nv, walkTris.data(),
                                static_cast<int>(walkSlot.size()), walkAreas.data());
        for (std::size_t i = 0; i < walkSlot.size(); ++i)
            areas[walkSlot[i]] = walkAreas[i];
    }

    const std::string where = "tile (" + std::to_string(tx) + ", " + std::to_string(tz) + ")";
    std::unique_ptr<rcHeightfield, HeightfieldDeleter> hf(rcAllocHeightfield());
    if (!hf || !rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return core::fail("navigation " + where + ": out of memory for the heightfield");
    if (!rcRasterizeTriangles(&ctx, g.verts.data(), nv, tris.data(), areas.data(), nt, *hf,
                              cfg.walkableClimb))
        return core::fail("navigation " + where + ": rasterising failed");
    // The order matters: this filter may turn a low obstacle on walkable ground walkable, and the
    // next two then remove ledges and places with too little headroom. Footprints are carved out
    // later, which also takes back such obstacles.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);

    std::unique_ptr<rcCompactHeightfield, CompactDeleter> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf))
        return core::fail("navigation " + where + ": building the compact heightfield failed");
    // The compact form replaces the solid heightfield from here on, so its memory is released
    // before the remaining steps allocate theirs.
    hf.reset();
    // Carve obstacles before eroding, so the holes grow by the agent radius like walls do.
    for (const Carve& cv : g.carves) {
        if (!overlaps(cv.minX, cv.minZ, cv.maxX, cv.maxZ, cfg.bmin, cfg.bmax)) continue;
        // The range reaches one climb plus one cell below the obstacle and one cell above it, to
        // catch the floor beneath and a top raised by rounding. An obstacle from 0.2 to 1.0 with
        // climb 0.4 and ch 0.2 clears -0.4 to 1.2.
        rcMarkConvexPolyArea(&ctx, cv.hull.data(), static_cast<int>(cv.hull.size() / 3),
                             cv.ymin - s.agentMaxClimb - cfg.ch, cv.ymax + cfg.ch, RC_NULL_AREA, *chf);
    }
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf))
        return core::fail("navigation " + where + ": eroding failed");
    // Region building works from this distance field, so it has to be computed first, and after
    // erosion has settled the walkable area.
    if (!rcBuildDistanceField(&ctx, *chf))
        return core::fail("navigation " + where + ": distance field failed");
    if (!rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea))
        return core::fail("navigation " + where + ": building regions failed");

    std::unique_ptr<rcContourSet, ContourDeleter> cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
        return core::fail("navigation " + where + ": building contours failed");
    // Carving, erosion and the minimum region size can remove everything that looked walkable, so
    // an empty result is not an error.
    if (cset->nconts == 0) return TileData{};
    std::unique_ptr<rcPolyMesh, PolyMeshDeleter> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh))
        return core::fail("navigation " + where + ": building polygons failed");
    std::unique_ptr<rcPolyMeshDetail, DetailDeleter> dmesh(rcAllocPolyMeshDetail());
    // Samples heights from the compact heightfield, which therefore has to stay alive until this
    // point.
    if (!dmesh ||
        !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
        return core::fail("navigation " + where + ": building the detail mesh failed");
    if (pmesh->npolys == 0) return TileData{};
    // maxPolys is the capacity buildNavMesh() gave Detour for polygon numbers in a reference, so a
    // larger tile could not be addressed.
    if (pmesh->npolys > maxPolys)
        return core::fail("navigation " + where + ": " + std::to_string(pmesh->npolys) +
                          " polygons exceed the " + std::to_string(maxPolys) +
                          " a tile may hold; use smaller tiles");
    for (int i = 0; i < pmesh->npolys; ++i)
        pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

    dtNavMeshCreateParams p;
    // Zeroing leaves the optional inputs not set below, such as off-mesh connections, empty.
    std::memset(&p, 0, sizeof p);
    p.verts = pmesh->verts;
    p.vertCount = pmesh->nverts;
    p.polys = pmesh->polys;
    p.polyAreas = pmesh->areas;
    p.polyFlags = pmesh->flags;
    p.polyCount = pmesh->npolys;
    p.nvp = pmesh->nvp;
    p.detailMeshes = dmesh->meshes;
    p.detailVerts = dmesh->verts;
    p.detailVertsCount = dmesh->nverts;
    p.detailTris = dmesh->tris;
    p.detailTriCount = dmesh->ntris;
    // Detour takes the agent's measures in world units, whereas the same measures in rcConfig are
    // in cells.
    p.walkableHeight = s.agentHeight;
    p.walkableRadius = s.agentRadius;
    p.walkableClimb = s.agentMaxClimb;
    p.tileX = tx;
    // Detour calls the second grid axis y; on the ground plane it is z.
    p.tileY = tz;
    p.tileLayer = 0;
    // Recast has already taken the border off these bounds, so they describe the real tile, unlike
    // the padded ones in cfg.
    rcVcopy(p.bmin, pmesh->bmin);
    rcVcopy(p.bmax, pmesh->bmax);
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;
    TileData out;
    out.polys = pmesh->npolys;
    if (!dtCreateNavMeshData(&p, &out.data, &out.size))
        return core::fail("navigation " + where + ": Detour could not pack the tile");
    return out;
}

core::Result<void> validate(const NavBuildSettings& s) {
    auto bad = [](const char* what) { return core::fail(std::string("navigation build settings: ") + what); };
    // The comparisons are negated so that NaN is rejected too; a plain <= 0 test would let it
    // through.
    if (!(s.cellSize > 0)) return bad("cellSize must be > 0");
    if (!(s.cellHeight > 0)) return bad("cellHeight must be > 0");
    if (!(s.agentHeight > 0)) return bad("agentHeight must be > 0");
    if (!(s.agentRadius >= 0)) return bad("agentRadius must be >= 0");
    if (!(s.agentMaxClimb >= 0)) return bad("agentMaxClimb must be >= 0");
    if (!(s.agentMaxSlope >= 0 && s.agentMaxSlope <= 90)) return bad("agentMaxSlope must be in 0..90");
    if (s.tileSize < 16 || s.tileSize > 1024) return bad("tileSize must be in 16..1024");
    if (!(s.maxEdgeLength >= 0)) return bad("maxEdgeLength must be >= 0");
    return {};
}

} // namespace

core::Result<BuiltMesh> buildNavMesh(const std::vector<const NavMeshSource*>& sources,
                                     const NavBuildSettings& s) {
    const auto started = std::chrono::steady_clock::now();
    if (auto ok = validate(s); !ok) return core::fail(ok.error());
    Geometry g;
    // Each pointer is dereferenced, so the list must hold no nulls.
    for (const NavMeshSource* src : sources)
        if (auto ok = addSource(g, *src); !ok) return core::fail(ok.error());
    if (!g.anyWalkable) return core::fail("no walkable NavMeshSource in the open scenes");

    rcConfig cfg;
    std::memset(&cfg, 0, sizeof cfg);
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    // Height and radius round up and climb rounds down, so rounding errs on the cautious side.
    // With ch 0.3 and cs 0.2, height 2.0 becomes 7 cells, climb 0.4 becomes 1 and radius 0.5
    // becomes 3.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(s.maxEdgeLength / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    // Both areas are counted in cells: isolated regions below 64 are dropped, and those below 400
    // are merged into a neighbour where possible.
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    // Six is the most vertices Detour accepts per polygon.
    cfg.maxVertsPerPoly = 6;
    cfg.tileSize = s.tileSize;
    // The border must cover the erosion radius, or walls just beyond a seam would not push the
    // walkable edge back; three cells are added as margin.
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.detailSampleDist = cfg.cs * 6.0f;
    cfg.detailSampleMaxError = cfg.ch;
    // Spans snap their tops up to whole cells from the bottom of the bounds: starting the bounds
    // just under one cell below the lowest surface puts that surface (usually the ground) at its
    // true height instead of up to a cell above it.
    const glm::vec3 lo = g.bmin - glm::vec3(0, cfg.ch * 0.999f, 0),
                    hi = g.bmax + glm::vec3(0, s.agentHeight, 0);
    rcVcopy(cfg.bmin, &lo.x);
    rcVcopy(cfg.bmax, &hi.x);
    int gw = 0, gh = 0;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &gw, &gh);
    // Rounds up so a partly filled tile still counts: 130 cells at tileSize 64 give (130 + 63) /
    // 64 = 3.
    const int tw = std::max(1, (gw + cfg.tileSize - 1) / cfg.tileSize);
    const int th = std::max(1, (gh + cfg.tileSize - 1) / cfg.tileSize);
    // Bits needed to number the tiles: 3 by 3 is 9 tiles, rounded up to 16, which takes 4 bits.
    const int tileBits = static_cast<int>(dtIlog2(dtNextPow2(static_cast<unsigned>(tw * th))));
    if (tileBits > 14)
        return core::fail("navigation: the level needs " + std::to_string(tw * th) +
                          " tiles, more than a mesh can address; raise tileSize");
    // Tiles and polygons share kRefBits. With 4 tile bits, 18 remain and are capped at 16; with
    // 10, 12 remain, or 4096 polygons per tile. The limit of 14 above leaves at least 8.
    const int polyBits = std::min(16, kRefBits - tileBits);

    dtNavMeshParams params;
    std::memset(&params, 0, sizeof params);
    // The origin and the tile width below must equal those buildTile() steps by, or tiles would
    // land in the wrong grid cell.
    rcVcopy(params.orig, cfg.bmin);
    params.tileWidth = static_cast<float>(cfg.tileSize) * cfg.cs;
    params.tileHeight = static_cast<float>(cfg.tileSize) * cfg.cs;
    params.maxTiles = 1 << tileBits;
    params.maxPolys = 1 << polyBits;
    NavMeshPtr mesh(dtAllocNavMesh());
    if (!mesh || dtStatusFailed(mesh->init(&params)))
        return core::fail("navigation: Detour could not set up the mesh");

    // Passing false turns off Recast's logging and timers.
    rcContext ctx(false);
    BuiltMesh out;
    for (int tz = 0; tz < th; ++tz) {
        for (int tx = 0; tx < tw; ++tx) {
            auto tile = buildTile(ctx, g, cfg, tx, tz, s, params.maxPolys);
            if (!tile) return core::fail(tile.error());
            if (!tile->data) continue;
            if (dtStatusFailed(mesh->addTile(tile->data, tile->size, DT_TILE_FREE_DATA, 0, nullptr))) {
                // DT_TILE_FREE_DATA makes the mesh own the data only once addTile succeeds; after
                // a refusal it still belongs to this function.
                dtFree(tile->data);
                return core::fail("navigation: Detour refused tile (" + std::to_string(tx) + ", " +
                                  std::to_string(tz) + ")");
            }
            ++out.stats.tiles;
            out.stats.polygons += tile->polys;
        }
    }
    // Differs from the earlier check for walkable sources: those exist here, but slope, headroom,
    // carving or erosion left no surface in any tile.
    if (out.stats.tiles == 0) return core::fail("navigation: the walkable sources give no walkable surface");
    out.mesh = std::move(mesh);
    out.stats.buildMilliseconds =
        std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - started).count();
    return out;
}

} // namespace hm::nav
