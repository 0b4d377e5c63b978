#include "catalogue/Register.hpp"

#include "catalogue/CatalogueReference.hpp"
#include "reflect/TypeInfo.hpp"

namespace hm::catalogue {

const reflect::TypeInfo& CatalogueReference::staticType() {
    static const auto info = reflect::TypeBuilder<CatalogueReference>("CatalogueReference").build();
    return info;
}

void registerTypes(reflect::Registry& r) {
    r.addAsset<CatalogueReference>("catalogue");
}

} // namespace hm::catalogue
