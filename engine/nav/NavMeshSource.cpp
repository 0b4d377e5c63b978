#include "nav/NavMeshSource.hpp"

#include "core/SceneObject.hpp"
#include "reflect/TypeInfo.hpp"

namespace hm {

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

} // namespace hm
