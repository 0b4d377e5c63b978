#include "engine/core/Scene.hpp"

#include "engine/core/Reflection.hpp"

#include <algorithm>
#include <set>
#include <vector>

namespace hm::core {

const reflect::TypeInfo& Template::staticType() {
    static const auto info = reflect::TypeBuilder<Template>("Template").build();
    return info;
}

Scene::~Scene() {
    roots_.clear();
    releaseTemplateCycles();
}

namespace {
// Every asset a field refers to, in lists and nested structs too.
template <class F> void visitAssets(const reflect::FieldAccess& a, void* field, F&& visit) {
    using reflect::Kind;
    switch (a.kind) {
    case Kind::Asset:
        if (const Asset* asset = a.getAsset(field)) visit(asset);
        break;
    case Kind::List:
        if (a.element->kind == Kind::Asset || a.element->kind == Kind::List ||
            a.element->kind == Kind::Struct)
            for (std::size_t i = 0, n = a.size(field); i < n; ++i)
                visitAssets(*a.element, a.at(field, i), visit);
        break;
    case Kind::Struct:
        for (const auto& f : a.structType->fields)
            if (f.address) visitAssets(f.access, f.address(field), visit);
        break;
    default:
        break;
    }
}
} // namespace

// A template's objects hold the templates they spawn ("template:Bottle" in a spawner) by
// shared_ptr, so a template that spawns itself, or two that spawn each other, keep each other
// alive after the scene is gone. Frees those cycles: a template keeps its objects only while
// something other than this scene's templates holds it (a spawned copy in another scene, a
// loader), or a template so held refers to it.
void Scene::releaseTemplateCycles() {
    std::map<const Asset*, Template*> templates;
    for (const auto& [key, asset] : assets_)
        if (auto* t = dynamic_cast<Template*>(asset.get()); t && t->root) templates[t] = t;
    if (templates.empty()) return;
    std::map<const Asset*, long> heldInside;
    std::map<const Asset*, std::vector<const Asset*>> refersTo;
    for (const auto& [self, t] : templates)
        t->root->forEachInTree([&, self = self](SceneObject& o) {
            for (const auto& c : o.components())
                for (const auto& f : c->typeInfo().fields) {
                    if (!f.address) continue;
                    visitAssets(f.access, f.address(static_cast<void*>(c.get())), [&](const Asset* a) {
                        if (!templates.count(a)) return;
                        ++heldInside[a];
                        refersTo[self].push_back(a);
                    });
                }
        });
    std::vector<const Asset*> pending;
    for (const auto& [key, asset] : assets_)
        if (templates.count(asset.get()) && asset.use_count() > 1 + heldInside[asset.get()])
            pending.push_back(asset.get());
    std::set<const Asset*> keep(pending.begin(), pending.end());
    while (!pending.empty()) {
        const Asset* t = pending.back();
        pending.pop_back();
        for (const Asset* next : refersTo[t])
            if (keep.insert(next).second) pending.push_back(next);
    }
    for (const auto& [self, t] : templates)
        if (!keep.count(self)) t->root.reset();
}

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
