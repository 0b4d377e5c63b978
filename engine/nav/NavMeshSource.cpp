/*
 * Registers the fields of a navigation source with the reflection system, binding them straight to
 * the settings members without setters. An edit therefore reaches the mesh only at its next build.
 */
#include "engine/nav/NavMeshSource.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/SceneObject.hpp"

namespace hm::nav {

const reflect::TypeInfo& NavMeshSource::staticType() {
    static const auto info = reflect::TypeBuilder<NavMeshSource>("NavMeshSource")
                                 .field("shape", &NavMeshSource::shape)
                                 .range(0, 2)
                                 .field("area", &NavMeshSource::area)
                                 .range(0, 1)
                                 .field("size", &NavMeshSource::size)
                                 .atLeast(0.0, "m")
                                 .field("center", &NavMeshSource::center)
                                 .field("vertices", &NavMeshSource::vertices)
                                 .field("indices", &NavMeshSource::indices)
                                 .build();
    return info;
}

} // namespace hm::nav
