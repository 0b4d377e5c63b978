#pragma once
// Colliders: the shapes the physics world knows. A collider is a thin wrapper over a Bullet
// shape: it enters the physics world when it becomes active and enabled and leaves it when it
// stops being so. Without a Rigidbody in its parent chain it is static, and follows its
// Transform when game code moves it. Under a Rigidbody, solid colliders become parts of that
// body; trigger colliders always stay volumes of their own that follow their Transform.

#include "engine/core/Behaviour.hpp"
#include "engine/core/NotCopied.hpp"
#include "engine/core/Transform.hpp"
#include "engine/physics/Collision.hpp"

#include <array>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

class btCollisionShape;
class btTriangleIndexVertexArray;

namespace hm::physics {

class Collider;
class PhysicsWorld;
class Rigidbody;

namespace detail {
struct Body;

/// The local pose of each Transform from an object up to (not including) a stop Transform, as
/// last synced. While every one of them still holds the same values, the object's pose
/// relative to the stop (the world, for no stop) is unchanged: comparing a few local values
/// is far cheaper than rebuilding world matrices for every body on every step.
class PoseKey {
public:
    /// True when the chain from `from` up to `stop` (null: the root) is as stored.
    bool matches(const core::Transform& from, const core::Transform* stop) const;
    void store(const core::Transform& from, const core::Transform* stop);
    void clear() { valid_ = false; }

private:
    struct Link {
        const core::Transform* transform; // compared, never followed
        glm::vec3 position;
        glm::quat rotation;
        glm::vec3 scale;
    };
    // Most chains are one or two objects long: those need no heap block to visit.
    static constexpr std::size_t kInline = 2;
    std::array<Link, kInline> inline_{};
    std::vector<Link> more_;
    std::size_t count_ = 0;
    const core::Transform* end_ = nullptr; // where the walk up stopped: `stop`, or null at the root
    bool valid_ = false;
};
} // namespace detail

/// What every collider is set up with (scene-set; a spawn copies it).
struct ColliderSettings {
    /// A trigger reports overlaps (onTriggerEnter/Stay/Exit) and never pushes anything.
    bool isTrigger = false;
    /// Offset of the shape's centre from the object's origin, local metres.
    glm::vec3 center{0.0f};
};

namespace detail {
/// A collider's place in the physics world, filled in by PhysicsWorld while the collider is in
/// it. A copy starts outside the world and enters it on its own activation.
struct ColliderLink {
    PhysicsWorld* physics_ = nullptr;
    Body* body_ = nullptr; // the Bullet object this collider is (part of)
    int childIndex_ = -1;  // index in the body's compound, -1 when standalone
    std::uint64_t id_ = 0; // registration id, orders events deterministically
    std::unique_ptr<btCollisionShape> shape_;
    std::size_t boundKey_ = 0;  // shapeKey() when the shape was made
    bool boundTrigger_ = false; // isTrigger when bound
    glm::vec3 boundScale_{1.0f};
    bool needsBind_ = false;
    std::vector<core::Ref<Collider>> ignored_; // pairs that never collide or overlap
    // Part of a rigid body: its pose relative to the body's object, the body object's world
    // scale and `center` when its place in the compound was last checked.
    PoseKey poseInBody_;
    glm::vec3 poseBodyScale_{0.0f};
    glm::vec3 poseCenter_{0.0f};
};
} // namespace detail

class Collider : public core::Behaviour,
                 public ColliderSettings,
                 private core::NotCopied<detail::ColliderLink> {
public:
    Collider();
    ~Collider() override;

    /// The Rigidbody this collider moves with (its own object's or the nearest ancestor's), or null.
    Rigidbody* attachedRigidbody() const;
    /// True while the collider is part of the physics world.
    bool inWorld() const { return body_ != nullptr; }
    /// Axis-aligned bounds in world space (fattened by Bullet's margin); zero box when not in the world.
    void worldBounds(glm::vec3& min, glm::vec3& max) const;

    void onActivate() override;
    void onDeactivate() override;

    // ---- for the physics world ---------------------------------------------------------
    /// A new Bullet shape for the current settings, scaled by `scale` (the object's world scale).
    virtual std::unique_ptr<btCollisionShape> makeShape(const glm::vec3& scale) = 0;
    /// True when the shape can only be static or kinematic (planes, triangle meshes).
    virtual bool concave() const { return false; }
    /// A value that changes whenever a setting that shapes the Bullet shape changes.
    virtual std::size_t shapeKey() const;
    /// Offset of the Bullet shape's origin from `center`, local metres (the plane's slab).
    virtual glm::vec3 shapeOffset() const { return glm::vec3(0.0f); }

protected:
    /// Leaves the physics world now; derived types whose shape refers to their own data call
    /// it from their destructor.
    void leaveWorld();
    /// Reflection shared by every collider type: isTrigger, center.
    template <class Builder> static Builder& describeBase(Builder& b) {
        return b.field("isTrigger", &Collider::isTrigger).field("center", &Collider::center);
    }

private:
    friend class PhysicsWorld;
    friend struct detail::Body;
};

struct BoxColliderSettings {
    /// Full extents, local metres; above 0 on each axis (a flat box has no inside to push out of).
    glm::vec3 size{1.0f};
};

/// A box of `size` (full extents, local metres) centred on `center`.
class BoxCollider : public Collider, public BoxColliderSettings {
    HM_COMPONENT(BoxCollider)
public:
    std::unique_ptr<btCollisionShape> makeShape(const glm::vec3& scale) override;
    std::size_t shapeKey() const override;
};

struct SphereColliderSettings {
    /// Radius, local metres; above 0.
    float radius = 0.5f;
};

/// A sphere of `radius`, scaled by the largest axis of the object's world scale.
class SphereCollider : public Collider, public SphereColliderSettings {
    HM_COMPONENT(SphereCollider)
public:
    std::unique_ptr<btCollisionShape> makeShape(const glm::vec3& scale) override;
    std::size_t shapeKey() const override;
};

struct CapsuleColliderSettings {
    /// Radius, local metres; above 0.
    float radius = 0.5f;
    /// Total height including the caps, local metres; below 2 × radius it is a sphere.
    float height = 2.0f;
    /// Axis of the capsule: 0 = X, 1 = Y, 2 = Z.
    int direction = 1;
};

/// A capsule: a cylinder of `height` − 2 `radius` capped by two half spheres, along `direction`.
class CapsuleCollider : public Collider, public CapsuleColliderSettings {
    HM_COMPONENT(CapsuleCollider)
public:
    std::unique_ptr<btCollisionShape> makeShape(const glm::vec3& scale) override;
    std::size_t shapeKey() const override;
};

struct PlaneColliderSettings {
    /// Extent along local X and local Z, metres; above 0.
    glm::vec2 size{10000.0f, 10000.0f};
};

/// Flat ground: a slab `size.x` by `size.y` metres (local X by Z) whose top face passes
/// through `center`, facing the object's local +Y, 1 m thick below it. The default is
/// 10 km square: endless for any level.
class PlaneCollider : public Collider, public PlaneColliderSettings {
    HM_COMPONENT(PlaneCollider)
public:
    std::unique_ptr<btCollisionShape> makeShape(const glm::vec3& scale) override;
    std::size_t shapeKey() const override;
    glm::vec3 shapeOffset() const override { return {0.0f, -0.5f, 0.0f}; }
};

struct MeshColliderSettings {
    /// Local vertex positions, metres.
    std::vector<glm::vec3> vertices;
    /// Three vertex indices per triangle, each one of `vertices`.
    std::vector<int> indices;
};

namespace detail {
/// The triangles as Bullet holds them, built from the settings with the shape.
struct MeshTriangles {
    std::unique_ptr<btTriangleIndexVertexArray> triangles_;
    std::vector<float> bulletVertices_;
    std::vector<int> bulletIndices_;
};
} // namespace detail

/// A triangle mesh (static or kinematic only): `indices` (three per triangle) over `vertices`.
class MeshCollider : public Collider,
                     public MeshColliderSettings,
                     private core::NotCopied<detail::MeshTriangles> {
    HM_COMPONENT(MeshCollider)
public:
    MeshCollider();
    ~MeshCollider() override;

    std::unique_ptr<btCollisionShape> makeShape(const glm::vec3& scale) override;
    bool concave() const override { return true; }
    std::size_t shapeKey() const override;
};

/// "" when `indices` are whole triangles over `vertexCount` vertices, else what is wrong.
std::string triangleListProblem(const std::vector<int>& indices, std::size_t vertexCount);

} // namespace hm::physics
