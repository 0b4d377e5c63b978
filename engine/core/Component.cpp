#include "core/Component.hpp"

#include "core/Scene.hpp"
#include "core/SceneObject.hpp"
#include "core/World.hpp"

#include <cassert>

namespace hm {

Transform& Component::transform() const {
    return object_->transform();
}

World* Component::findWorld() const {
    World* w = object_ ? object_->world() : nullptr;
    assert(w && "component is not in an open scene");
    return w;
}

bool Component::isLive() const {
    return object_ && object_->isLive();
}

} // namespace hm
