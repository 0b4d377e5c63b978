/*
 * Resolves a component's surroundings through the object it is attached to, and checks setter
 * values against reflected ranges. The header's world() calls findWorld() until it has a non-null
 * pointer, then reuses the cached one.
 */
#include "engine/core/Component.hpp"

#include "engine/core/Scene.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/core/World.hpp"
#include "engine/reflect/TypeInfo.hpp"

#include <cassert>
#include <sstream>

namespace hm::core {

Transform& Component::transform() const {
    return attachment_.object->transform();
}

World* Component::findWorld() const {
    World* w = attachment_.object ? attachment_.object->world() : nullptr;
    assert(w && "component is not in an open scene");
    return w;
}

bool Component::isLive() const {
    return attachment_.object && attachment_.object->isLive();
}

bool Component::acceptsValue(std::string_view field, double value) const {
    const reflect::FieldInfo* f = typeInfo().findField(field);
    // An unknown field name is accepted just like a field without a range.
    if (!f || !f->range || f->range->contains(value)) return true;
    // world() needs an open scene, so a value on a template or detached object is refused without
    // a log line.
    if (isLive()) {
        std::ostringstream v;
        v << value;
        world().log().warning(typeInfo().name + "." + f->name + " on '" + object().name() + "': " + v.str() +
                              " is out of range " + f->describeRange() + "; kept the old value");
    }
    return false;
}

} // namespace hm::core
