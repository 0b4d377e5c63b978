#include "engine/nav/NavMeshSource.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/SceneObject.hpp"

namespace hm::nav {

const reflect::TypeInfo& NavMeshSource::staticType() {
    static const auto info = reflect::TypeBuilder<NavMeshSource>("NavMeshSource")
                                 .field("shape", &NavMeshSource::shape)
                                 .field("area", &NavMeshSource::area)
                                 .field("size", &NavMeshSource::size)
                                 .field("center", &NavMeshSource::center)
                                 .field("vertices", &NavMeshSource::vertices)
                                 .field("indices", &NavMeshSource::indices)
                                 .build();
    return info;
}

} // namespace hm::nav
