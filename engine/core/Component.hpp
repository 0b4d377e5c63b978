#pragma once
// Component: a piece of data or behaviour attached to a SceneObject. Every component type is
// reflected (engine/reflect/TypeInfo.hpp) so scene files can create it and spawning can copy it; the
// HM_COMPONENT macro declares the two hooks that ties a class to its description.

#include "engine/core/NotCopied.hpp"
#include "engine/core/Ref.hpp"

#include <string_view>

namespace hm::reflect {
struct TypeInfo;
} // namespace hm::reflect

namespace hm::core {
class SceneObject;
class Transform;
class World;

namespace detail {
/// Where a component is attached. A copy is attached by the object that takes it.
struct ComponentAttachment {
    SceneObject* object = nullptr;
    // An object never changes worlds, so the lookup through its scene is done once.
    World* world = nullptr;
};
} // namespace detail

/// A component's copy (a spawn) takes its settings and nothing of where the original lives: the
/// identity is fresh (Lifetime), the attachment and any runtime state start empty (NotCopied).
class Component : public Lifetime {
public:
    Component() = default;
    Component(const Component&) = default;
    Component& operator=(const Component&) = delete;
    ~Component() override = default;

    virtual const reflect::TypeInfo& typeInfo() const = 0;

    /// The object this component is attached to.
    SceneObject& object() const { return *attachment_.object; }
    Transform& transform() const;
    /// The world of the object's scene. Only valid for objects in an open scene.
    World& world() const {
        if (!attachment_.world) attachment_.world = findWorld();
        return *attachment_.world;
    }
    /// True once the object is in an open scene (not a template, not detached).
    bool isLive() const;

    /// For setters: true when `value` lies in the range this type's reflection gives `field`
    /// (or it has none). Otherwise logs a warning naming the object, the field and the range
    /// (when live) and returns false: the setter then keeps the old value.
    bool acceptsValue(std::string_view field, double value) const;

private:
    friend class SceneObject;
    World* findWorld() const;
    mutable NotCopied<detail::ComponentAttachment> attachment_;
};

} // namespace hm::core

/// Put at the top of every component class body; the source file defines staticType().
#define HM_COMPONENT(T)                                                                                      \
public:                                                                                                      \
    static const ::hm::reflect::TypeInfo& staticType();                                                      \
    static constexpr std::string_view staticTypeName() {                                                     \
        return #T;                                                                                           \
    }                                                                                                        \
    const ::hm::reflect::TypeInfo& typeInfo() const override {                                               \
        return staticType();                                                                                 \
    }

/// Put at the top of every asset class body; the source file defines staticType().
#define HM_ASSET(T)                                                                                          \
public:                                                                                                      \
    static const ::hm::reflect::TypeInfo& staticType();                                                      \
    static constexpr std::string_view staticTypeName() {                                                     \
        return #T;                                                                                           \
    }                                                                                                        \
    const ::hm::reflect::TypeInfo* typeInfo() const override {                                               \
        return &staticType();                                                                                \
    }
