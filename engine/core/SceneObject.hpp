#pragma once
// SceneObject: a named node of a scene. It owns its children and its components; component 0
// is always its Transform. Objects in an open scene are "live" and get lifecycle hooks; objects
// of a template (or not yet attached) are inert data until spawned.

#include "engine/core/Component.hpp"
#include "engine/core/Ref.hpp"
#include "engine/core/Transform.hpp"

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hm::core {

class Scene;
class World;
class Behaviour;

namespace detail {
/// What a copy of an object takes over as it is. Everything else about an object is where it
/// lives (parent, scene, activation in the hierarchy) or what it owns (components, children).
struct ObjectIdentity {
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
};
} // namespace detail

class SceneObject : public Lifetime, private detail::ObjectIdentity {
public:
    explicit SceneObject(std::string name = "Object");
    /// Deep copy: the identity, components (by their copy constructors) and children, detached.
    /// Internal references are remapped by World::spawn, not here.
    SceneObject(const SceneObject& other);
    SceneObject& operator=(const SceneObject&) = delete;
    ~SceneObject() override;

    // ---- identity ----------------------------------------------------------------------
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }
    /// Physics layer, 0..31.
    int layer() const { return layer_; }
    void setLayer(int layer) { layer_ = layer; }

    // ---- activation --------------------------------------------------------------------
    bool activeSelf() const { return activeSelf_; }
    /// True when this object and all its ancestors are active.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    // ---- hierarchy ---------------------------------------------------------------------
    SceneObject* parent() const { return parent_; }
    std::span<const std::unique_ptr<SceneObject>> children() const { return children_; }
    std::size_t childCount() const { return children_.size(); }
    SceneObject& child(std::size_t index) const { return *children_[index]; }
    /// Takes ownership of `child` and makes it the last child of this object.
    SceneObject& addChild(std::unique_ptr<SceneObject> child);
    /// Moves this object under `newParent` (or to the scene root with nullptr), keeping its
    /// world pose when `keepWorldPose`.
    void setParent(SceneObject* newParent, bool keepWorldPose = true);
    /// The direct child with this name, or a path of names ("Canvas/Bar"); inactive included.
    SceneObject* findChild(std::string_view nameOrPath) const;
    bool isChildOf(const SceneObject& ancestor) const;
    SceneObject& root();

    // ---- components --------------------------------------------------------------------
    Transform& transform() const { return *transform_; }
    std::span<const std::unique_ptr<Component>> components() const { return components_; }
    Component& addComponent(std::unique_ptr<Component> component);
    template <class T, class... Args> T& addComponent(Args&&... args) {
        return static_cast<T&>(addComponent(std::make_unique<T>(std::forward<Args>(args)...)));
    }
    /// The first component of type T (or derived from it) on this object.
    template <class T> T* getComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    /// This object's T, else the nearest ancestor's.
    template <class T> T* getComponentInParent() const {
        for (const SceneObject* o = this; o; o = o->parent_)
            if (auto* t = o->getComponent<T>()) return t;
        return nullptr;
    }
    /// The first T on this object or its descendants, depth first.
    template <class T> T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_ && scene_) return nullptr;
        if (auto* t = getComponent<T>()) return t;
        for (const auto& c : children_)
            if (auto* t = c->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> getComponentsInChildren() const {
        std::vector<T*> out;
        collect<T>(out);
        return out;
    }
    /// Removes a component at the end of the frame (World::destroy does the same for objects).
    Component* findComponentByTypeName(std::string_view typeName) const;

    // ---- world -------------------------------------------------------------------------
    Scene* scene() const { return scene_; }
    World* world() const;
    bool isLive() const;
    /// True once destruction was requested; the object is freed at the end of the frame.
    bool isDestroyRequested() const { return destroyRequested_; }

    /// Visits this object and every descendant, depth first, parents before children.
    template <class F> void forEachInTree(F&& f) {
        f(*this);
        for (std::size_t i = 0; i < children_.size(); ++i)
            children_[i]->forEachInTree(f);
    }

private:
    friend class Scene;
    friend class World;

    template <class T> void collect(std::vector<T*>& out) const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (const auto& c : children_)
            c->collect(out);
    }
    void setScene(Scene* scene);
    // Recomputes activeInHierarchy for this subtree and runs the hooks of what changed.
    void refreshActivation();
    std::unique_ptr<SceneObject> detachChild(SceneObject& child);

    bool activeInHierarchy_ = true;
    bool destroyRequested_ = false;
    SceneObject* parent_ = nullptr;
    Scene* scene_ = nullptr;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<std::unique_ptr<SceneObject>> children_;
};

/// Where an object sits in its scene, as names from its root down: "Canvas/Window/Bar". A name
/// its earlier siblings share takes its place among them, counted from 0: "Window[1]" is the
/// second "Window" (the first stays "Window"). Stable while the tree does not change.
std::string scenePath(const SceneObject& object);

} // namespace hm::core
