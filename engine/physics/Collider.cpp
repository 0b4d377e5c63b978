/*
 * Turns collider settings into Bullet shapes and reports when those shapes are out of date. Each
 * concrete type builds its shape in makeShape from its settings and a scale, and condenses the
 * same settings into shapeKey, which PhysicsWorld compares with the key of the bound shape to
 * decide on a rebuild. Activation registers a collider with PhysicsWorld, while deactivation and
 * destruction take it out again. PoseKey remembers a chain of local poses, so an object that has
 * not moved costs a few comparisons. A triangle mesh also owns the buffers its shape points into,
 * so the shape has to go first.
 */
#include "engine/physics/Collider.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/core/World.hpp"
#include "engine/physics/BulletInternals.hpp"
#include "engine/physics/PhysicsWorld.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>

namespace hm::physics {

namespace {
// Bullet degenerates on zero-sized shapes; the smallest extent any shape gets, metres.
constexpr float kMinExtent = 1e-4f;

// The result depends on order: feeding radius then height gives a different key from height then
// radius, so swapping two values is seen as a change.
std::size_t mix(std::size_t seed, std::size_t v) {
    return seed ^ (v + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
}
// The bits themselves (0 and -0 alike): checked for every collider on every step, so no
// byte-hashing here.
std::size_t hashFloat(float f) {
    return f == 0.0f ? 0u : std::bit_cast<std::uint32_t>(f);
}
std::size_t hashVec(std::size_t seed, const glm::vec3& v) {
    return mix(mix(mix(seed, hashFloat(v.x)), hashFloat(v.y)), hashFloat(v.z));
}
float maxAbs(float a, float b) {
    return std::max(std::fabs(a), std::fabs(b));
}
} // namespace

namespace detail {
// The scale is applied to the centre offset only, through transformPoint. The Bullet transform
// itself carries no scale, because makeShape has already built that into the shape.
btTransform colliderWorldTransform(const Collider& c) {
    const core::Transform& t = c.transform();
    btTransform out;
    out.setOrigin(toBt(t.transformPoint(c.center + c.shapeOffset())));
    out.setRotation(toBt(glm::normalize(t.rotation())));
    return out;
}
// Walks up from the object and compares each Transform with its stored link. The address is
// compared before any value is read, so a null or re-parented Transform fails the test before it
// is dereferenced.
bool PoseKey::matches(const core::Transform& from, const core::Transform* stop) const {
    if (!valid_) return false;
    const core::Transform* t = &from;
    for (std::size_t i = 0; i < count_; ++i) {
        const Link& l = i < kInline ? inline_[i] : more_[i - kInline];
        if (t != l.transform || t == stop) return false;
        if (t->localPosition != l.position || t->localRotation != l.rotation || t->localScale != l.scale)
            return false;
        t = t->parent();
    }
    // The chain must also end where it ended before: an object that gained a parent matches every
    // stored link but has a Transform left over here.
    return t == end_;
}

// Records the chain in the order matches walks it. The first two links go inline and the rest into
// more_, so with four Transforms links 2 and 3 sit at more_[0] and more_[1].
void PoseKey::store(const core::Transform& from, const core::Transform* stop) {
    more_.clear();
    count_ = 0;
    const core::Transform* t = &from;
    for (; t && t != stop; t = t->parent()) {
        const Link l{t, t->localPosition, t->localRotation, t->localScale};
        if (count_ < kInline)
            inline_[count_] = l;
        else
            more_.push_back(l);
        ++count_;
    }
    end_ = t;
    valid_ = true;
}

} // namespace detail

// ---- Collider ------------------------------------------------------------------------------

Collider::Collider() {
    setHooks(None);
}

Collider::~Collider() {
    leaveWorld();
}

// An id without a body means registered but not bound yet, which still has to be undone. After the
// world's destructor has cleared physics_, this does nothing.
void Collider::leaveWorld() {
    if (physics_ && (body_ || id_ != 0)) physics_->removeCollider(*this);
}

// A disabled or inactive Rigidbody is passed over and the search goes on upwards, so a collider
// can belong to a body further up the chain.
Rigidbody* Collider::attachedRigidbody() const {
    for (const core::SceneObject* o = &object(); o; o = o->parent())
        if (auto* rb = o->getComponent<Rigidbody>(); rb && rb->isActiveAndEnabled()) return rb;
    return nullptr;
}

void Collider::worldBounds(glm::vec3& min, glm::vec3& max) const {
    min = max = glm::vec3(0.0f);
    if (!body_ || !shape_) return;
    btVector3 lo, hi;
    // A compound child has no Bullet object of its own, so its world pose is the body's pose times
    // its place in the compound.
    if (childIndex_ >= 0) {
        const btTransform t =
            body_->object->getWorldTransform() * body_->compound->getChildTransform(childIndex_);
        shape_->getAabb(t, lo, hi);
    } else {
        shape_->getAabb(body_->object->getWorldTransform(), lo, hi);
    }
    min = detail::toGlm(lo);
    max = detail::toGlm(hi);
}

// This only queues the collider. Its shape and Bullet object are made at the next bind, so
// inWorld() stays false until then.
void Collider::onActivate() {
    world().service<PhysicsWorld>().addCollider(*this);
}

void Collider::onDeactivate() {
    if (physics_) physics_->removeCollider(*this);
}

// A constant key never differs from the bound one, so a type that keeps this version is not
// rebuilt for a changed shape setting.
std::size_t Collider::shapeKey() const {
    return 0;
}

// ---- BoxCollider ---------------------------------------------------------------------------

const reflect::TypeInfo& BoxCollider::staticType() {
    static const reflect::TypeInfo info = [] {
        reflect::TypeBuilder<BoxCollider> b("BoxCollider");
        describeBase(b).field("size", &BoxCollider::size).above(0.0, "m");
        return b.build();
    }();
    return info;
}

std::unique_ptr<btCollisionShape> BoxCollider::makeShape(const glm::vec3& scale) {
    const glm::vec3 half = glm::max(glm::abs(size * scale) * 0.5f, glm::vec3(kMinExtent));
    // Example: a box 0.1 m wide at scale 1 has a half extent of 0.05, so its margin becomes 0.01
    // instead of 0.04. The limit takes effect below a half extent of 0.2 m.
    auto shape = std::make_unique<btBoxShape>(detail::toBt(half));
    // The default 4 cm margin sits inside the box; small boxes need a smaller one.
    shape->setMargin(std::min(0.04f, 0.2f * std::min({half.x, half.y, half.z})));
    return shape;
}

std::size_t BoxCollider::shapeKey() const {
    return hashVec(1, size);
}

// ---- SphereCollider ------------------------------------------------------------------------

const reflect::TypeInfo& SphereCollider::staticType() {
    static const reflect::TypeInfo info = [] {
        reflect::TypeBuilder<SphereCollider> b("SphereCollider");
        describeBase(b).field("radius", &SphereCollider::radius).above(0.0, "m");
        return b.build();
    }();
    return info;
}

std::unique_ptr<btCollisionShape> SphereCollider::makeShape(const glm::vec3& scale) {
    // A Bullet sphere cannot be stretched, so the largest axis decides: radius 0.5 at scale (1, 3,
    // 2) gives 1.5 m.
    const float s = std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
    return std::make_unique<btSphereShape>(std::max(kMinExtent, std::fabs(radius) * s));
}

std::size_t SphereCollider::shapeKey() const {
    return mix(2, hashFloat(radius));
}

// ---- CapsuleCollider -----------------------------------------------------------------------

const reflect::TypeInfo& CapsuleCollider::staticType() {
    static const reflect::TypeInfo info = [] {
        reflect::TypeBuilder<CapsuleCollider> b("CapsuleCollider");
        describeBase(b)
            .field("radius", &CapsuleCollider::radius)
            .above(0.0, "m")
            .field("height", &CapsuleCollider::height)
            .atLeast(0.0, "m")
            .field("direction", &CapsuleCollider::direction)
            .range(0, 2);
        return b.build();
    }();
    return info;
}

namespace {
// Height scales along the axis and radius by the larger of the two other axes. Radius 0.5 and
// height 2 along Y at scale 1 give r = 1 - 0.5 = 0.5 and a cylinder of 2 - 1 = 1 m. At scale (2,
// 1, 1) r is 1 and the cylinder is 0, leaving a sphere. Bullet wants the cylinder length without
// the caps.
std::unique_ptr<btCollisionShape> makeCapsule(float radius, float height, int axis, const glm::vec3& scale) {
    axis = std::clamp(axis, 0, 2);
    const float along = std::fabs(scale[axis]);
    const float across = axis == 0   ? maxAbs(scale.y, scale.z)
                         : axis == 1 ? maxAbs(scale.x, scale.z)
                                     : maxAbs(scale.x, scale.y);
    const float r = std::max(kMinExtent, std::fabs(radius) * across);
    const float cylinder = std::max(0.0f, std::fabs(height) * along - 2.0f * r);
    if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, cylinder);
    if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, cylinder);
    return std::make_unique<btCapsuleShape>(r, cylinder);
}
} // namespace

std::unique_ptr<btCollisionShape> CapsuleCollider::makeShape(const glm::vec3& scale) {
    return makeCapsule(radius, height, direction, scale);
}

std::size_t CapsuleCollider::shapeKey() const {
    return mix(mix(mix(3, hashFloat(radius)), hashFloat(height)), std::hash<int>{}(direction));
}

// ---- PlaneCollider -------------------------------------------------------------------------

const reflect::TypeInfo& PlaneCollider::staticType() {
    static const reflect::TypeInfo info = [] {
        reflect::TypeBuilder<PlaneCollider> b("PlaneCollider");
        describeBase(b).field("size", &PlaneCollider::size).above(0.0, "m");
        return b.build();
    }();
    return info;
}

std::unique_ptr<btCollisionShape> PlaneCollider::makeShape(const glm::vec3& scale) {
    // The slab is 1 m thick before scaling. shapeOffset moves it down by half of that and is
    // scaled by the same Transform, so the top face stays at the centre when Y is scaled.
    const glm::vec3 half =
        glm::max(glm::abs(glm::vec3(size.x, 1.0f, size.y) * scale) * 0.5f, glm::vec3(kMinExtent));
    auto shape = std::make_unique<btBoxShape>(detail::toBt(half));
    shape->setMargin(std::min(0.04f, 0.2f * std::min({half.x, half.y, half.z})));
    return shape;
}

std::size_t PlaneCollider::shapeKey() const {
    return mix(mix(4, hashFloat(size.x)), hashFloat(size.y));
}

// ---- MeshCollider --------------------------------------------------------------------------

const reflect::TypeInfo& MeshCollider::staticType() {
    static const reflect::TypeInfo info = [] {
        reflect::TypeBuilder<MeshCollider> b("MeshCollider");
        // The check uses the same function as makeShape, so scene data and triangles set by code
        // meet the same rules. An empty list passes here and is refused only in makeShape.
        describeBase(b)
            .field("vertices", &MeshCollider::vertices)
            .field("indices", &MeshCollider::indices)
            .check({"indices", "vertices"},
                   [](const MeshCollider& m) { return triangleListProblem(m.indices, m.vertices.size()); });
        return b.build();
    }();
    return info;
}

// Gives the first problem found. With 4 vertices the valid indices are 0 to 3, so 4 is reported
// together with its position in the list.
std::string triangleListProblem(const std::vector<int>& indices, std::size_t vertexCount) {
    if (indices.size() % 3 != 0)
        return "needs a whole number of triangles (3 indices each), has " + std::to_string(indices.size()) +
               " indices";
    for (std::size_t i = 0; i < indices.size(); ++i)
        if (indices[i] < 0 || static_cast<std::size_t>(indices[i]) >= vertexCount)
            return "index " + std::to_string(i) + " is " + std::to_string(indices[i]) + ", outside the " +
                   std::to_string(vertexCount) + " vertices";
    return {};
}

// The constructor and destructor are defined here because the header only forward-declares the
// type triangles_ owns, and destroying it needs the full definition.
MeshCollider::MeshCollider() = default;

MeshCollider::~MeshCollider() {
    // The shape refers to triangles_: it has to leave the world first.
    leaveWorld();
}

std::unique_ptr<btCollisionShape> MeshCollider::makeShape(const glm::vec3& scale) {
    // Scene files are checked when they load; triangles set by code are checked here.
    std::string problem = indices.empty()
                              ? "needs a whole number of triangles (3 indices each), has 0 indices"
                              : triangleListProblem(indices, vertices.size());
    if (!problem.empty()) {
        world().log().warning("MeshCollider on '" + object().name() + "': " + problem +
                              "; it collides with nothing");
        return nullptr;
    }
    // Bullet keeps pointers into these buffers rather than copies. Refilling them is allowed only
    // because bindCollider has already released the previous shape before it calls makeShape.
    bulletVertices_.clear();
    bulletVertices_.reserve(vertices.size() * 3);
    for (const auto& v : vertices)
        bulletVertices_.insert(bulletVertices_.end(), {v.x, v.y, v.z});
    bulletIndices_ = indices;
    // Both strides are in bytes from one triangle or vertex to the next: three ints and three
    // floats, tightly packed.
    triangles_ = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(bulletIndices_.size() / 3), bulletIndices_.data(), static_cast<int>(3 * sizeof(int)),
        static_cast<int>(vertices.size()), bulletVertices_.data(), static_cast<int>(3 * sizeof(float)));
    auto shape = std::make_unique<btBvhTriangleMeshShape>(triangles_.get(), true);
    shape->setLocalScaling(detail::toBt(scale));
    return shape;
}

std::size_t MeshCollider::shapeKey() const {
    // Counts and the ends of the lists: cheap enough to check every step.
    std::size_t k = mix(mix(5, vertices.size()), indices.size());
    if (!vertices.empty()) k = hashVec(hashVec(k, vertices.front()), vertices.back());
    if (!indices.empty())
        k = mix(mix(k, std::hash<int>{}(indices.front())), std::hash<int>{}(indices.back()));
    return k;
}

} // namespace hm::physics
