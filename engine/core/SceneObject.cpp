/*
 * Builds, copies and rearranges the tree of nodes in a scene and works out which nodes are
 * effectively active. Ownership runs downward through components_ and children_, while parent_,
 * scene_ and transform_ are raw pointers that own nothing. An insertion sets the parent and scene
 * pointers, stores the node and calls refreshActivation last, because that step reads both
 * pointers and may run hooks that look at the tree. Moving a node is a detach followed by such an
 * insertion.
 */
#include "engine/core/SceneObject.hpp"

#include "engine/core/Behaviour.hpp"
#include "engine/core/Reflection.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/World.hpp"

#include <algorithm>
#include <cassert>

namespace hm::core {

SceneObject::SceneObject(std::string name) : detail::ObjectIdentity{.name_ = std::move(name)} {
    // The copy constructor takes its transform_ from the front of the component list, so this one
    // has to go in first.
    auto t = std::make_unique<Transform>();
    t->attachment_.object = this;
    transform_ = t.get();
    components_.push_back(std::move(t));
}

// The copy has no parent or scene yet, so its own flag alone sets activeInHierarchy_: a
// switched-on object copied from under an inactive parent starts out active.
SceneObject::SceneObject(const SceneObject& other)
    : Lifetime(other), detail::ObjectIdentity(other), activeInHierarchy_(other.activeSelf_) {
    components_.reserve(other.components_.size());
    for (const auto& c : other.components_) {
        const auto& type = c->typeInfo();
        assert(type.cloneComponent && "component type cannot be copied");
        auto copy = type.cloneComponent(*c);
        copy->attachment_.object = this;
        components_.push_back(std::move(copy));
    }
    transform_ = static_cast<Transform*>(components_.front().get());
    children_.reserve(other.children_.size());
    for (const auto& child : other.children_) {
        auto copy = std::make_unique<SceneObject>(*child);
        copy->parent_ = this;
        copy->activeInHierarchy_ = copy->activeSelf_ && activeInHierarchy_;
        children_.push_back(std::move(copy));
    }
}

// Members die in reverse order of declaration, so the children go first, while this object's
// components still exist.
SceneObject::~SceneObject() = default;

World* SceneObject::world() const {
    return scene_ ? scene_->world() : nullptr;
}
bool SceneObject::isLive() const {
    return scene_ && scene_->isOpen();
}

void SceneObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    const bool was = activeInHierarchy_;
    refreshActivation();
    // The observer hears of effective changes only, after the hooks ran, and for this object
    // alone. Switching on an object under an inactive parent flips activeSelf_ but reports
    // nothing.
    if (activeInHierarchy_ != was && isLive())
        if (WorldObserver* o = scene_->world()->observer()) o->objectActivated(*this, activeInHierarchy_);
}

// In a live tree an unchanged flag is no reason to stop: a new object is built with the flag
// already true, so attaching it under an active parent changes nothing here, yet its behaviours
// still need their first sync.
void SceneObject::refreshActivation() {
    const bool now = activeSelf_ && (parent_ ? parent_->activeInHierarchy_ : true);
    const bool changed = now != activeInHierarchy_;
    activeInHierarchy_ = now;
    if (isLive()) {
        // Index loops: hooks may add components or children while we walk.
        for (std::size_t i = 0; i < components_.size(); ++i) {
            if (auto* b = dynamic_cast<Behaviour*>(components_[i].get())) {
                if (!activeInHierarchy_) b->stopAllRoutines();
                b->syncActivation();
            }
        }
    } else if (!changed) {
        // Without hooks to run, an unchanged flag means there is nothing to pass down.
        return;
    }
    for (std::size_t i = 0; i < children_.size(); ++i) {
        SceneObject& c = *children_[i];
        const bool childNow = c.activeSelf_ && activeInHierarchy_;
        // Children that were inactive and stay so are skipped; live active ones are visited even
        // when unchanged, to reach newly attached behaviours.
        if (childNow != c.activeInHierarchy_ || (isLive() && childNow)) c.refreshActivation();
    }
}

SceneObject& SceneObject::addChild(std::unique_ptr<SceneObject> child) {
    assert(child && !child->parent_);
    SceneObject& ref = *child;
    child->parent_ = this;
    // Must precede refreshActivation, which decides through scene_ whether hooks run.
    child->setScene(scene_);
    children_.push_back(std::move(child));
    ref.refreshActivation();
    return ref;
}

std::unique_ptr<SceneObject> SceneObject::detachChild(SceneObject& child) {
    auto it =
        std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == &child; });
    if (it == children_.end()) return nullptr;
    auto owned = std::move(*it);
    children_.erase(it);
    // scene_ keeps its value, and setParent reads it to find the scene that takes a new root.
    owned->parent_ = nullptr;
    return owned;
}

void SceneObject::setParent(SceneObject* newParent, bool keepWorldPose) {
    if (newParent == parent_) return;
    assert(!newParent || !newParent->isChildOf(*this));
    // World pose is read before the detach, since the parent chain it depends on is about to
    // change. Local scale is not adjusted, so the apparent size can differ under the new parent.
    const glm::vec3 pos = transform_->position();
    const glm::quat rot = transform_->rotation();
    // Owns the object between the two trees; dropping this pointer would destroy the object inside
    // its own method.
    std::unique_ptr<SceneObject> self;
    if (parent_)
        self = parent_->detachChild(*this);
    else if (scene_)
        self = scene_->detachRoot(*this);
    assert(self && "object is neither a child nor a scene root");
    if (newParent) {
        newParent->addChild(std::move(self));
    } else {
        Scene* s = scene_;
        s->addRoot(std::move(self));
    }
    if (keepWorldPose) {
        transform_->setPosition(pos);
        transform_->setRotation(rot);
    }
}

SceneObject* SceneObject::findChild(std::string_view path) const {
    const auto slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    for (const auto& c : children_) {
        if (c->name_ != head) continue;
        if (slash == std::string_view::npos) return c.get();
        // Siblings may share a name, so a failed branch does not end the search: for "A/B" with
        // two children "A", the second is tried when the first has no "B".
        if (auto* found = c->findChild(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

// Starts at the parent, so an object does not count as its own child.
bool SceneObject::isChildOf(const SceneObject& ancestor) const {
    for (const SceneObject* o = parent_; o; o = o->parent_)
        if (o == &ancestor) return true;
    return false;
}

SceneObject& SceneObject::root() {
    SceneObject* o = this;
    while (o->parent_)
        o = o->parent_;
    return *o;
}

Component& SceneObject::addComponent(std::unique_ptr<Component> component) {
    assert(component && !component->attachment_.object);
    component->attachment_.object = this;
    Component& ref = *component;
    components_.push_back(std::move(component));
    // Runs after the component is attached and stored, so anything it triggers can already find it
    // on the object.
    if (auto* b = dynamic_cast<Behaviour*>(&ref)) b->syncActivation();
    return ref;
}

// Matches the exact reflected type name; unlike getComponent, a base type's name does not find a
// derived component.
Component* SceneObject::findComponentByTypeName(std::string_view typeName) const {
    for (const auto& c : components_)
        if (c->typeInfo().name == typeName) return c.get();
    return nullptr;
}

// Climbs from the object to its root, putting each name in front. A detached root has no sibling
// list and so gets no index.
std::string scenePath(const SceneObject& object) {
    std::string path;
    for (const SceneObject* o = &object; o; o = o->parent()) {
        std::span<const std::unique_ptr<SceneObject>> siblings;
        if (o->parent())
            siblings = o->parent()->children();
        else if (o->scene())
            siblings = o->scene()->roots();
        std::size_t before = 0;
        for (const auto& s : siblings) {
            if (s.get() == o) break;
            if (s->name() == o->name()) ++before;
        }
        std::string part = o->name();
        if (before > 0) part += "[" + std::to_string(before) + "]";
        path = path.empty() ? std::move(part) : part + "/" + path;
    }
    return path;
}

// Updates pointers through the whole subtree and runs no hooks; the caller follows with
// refreshActivation.
void SceneObject::setScene(Scene* scene) {
    scene_ = scene;
    for (auto& c : children_)
        c->setScene(scene);
}

} // namespace hm::core
