#include "engine/core/Scene.hpp"

#include "engine/core/Reflection.hpp"

#include <algorithm>

namespace hm::core {

const reflect::TypeInfo& Template::staticType() {
    static const auto info = reflect::TypeBuilder<Template>("Template").build();
    return info;
}

Scene::~Scene() = default;

SceneObject& Scene::addRoot(std::unique_ptr<SceneObject> object) {
    SceneObject& ref = *object;
    object->parent_ = nullptr;
    object->setScene(this);
    roots_.push_back(std::move(object));
    ref.refreshActivation();
    return ref;
}

SceneObject& Scene::createObject(std::string name, SceneObject* parent) {
    auto obj = std::make_unique<SceneObject>(std::move(name));
    return parent ? parent->addChild(std::move(obj)) : addRoot(std::move(obj));
}

SceneObject* Scene::findAny(std::string_view name) const {
    SceneObject* found = nullptr;
    for (const auto& r : roots_) {
        r->forEachInTree([&](SceneObject& o) {
            if (!found && o.name() == name) found = &o;
        });
        if (found) break;
    }
    return found;
}

std::unique_ptr<SceneObject> Scene::detachRoot(SceneObject& root) {
    auto it = std::find_if(roots_.begin(), roots_.end(), [&](const auto& r) { return r.get() == &root; });
    if (it == roots_.end()) return nullptr;
    auto owned = std::move(*it);
    roots_.erase(it);
    return owned;
}

} // namespace hm::core
