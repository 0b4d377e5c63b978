#include "engine/core/Component.hpp"

#include "engine/core/Scene.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/core/World.hpp"

#include <cassert>

namespace hm::core {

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

} // namespace hm::core
