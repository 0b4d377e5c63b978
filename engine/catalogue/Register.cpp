/*
 * Builds the type information for CatalogueReference once, on first use, and adds the class to a
 * registry as the "catalogue" asset kind.
 */
#include "engine/catalogue/Register.hpp"

#include "engine/catalogue/CatalogueReference.hpp"
#include "engine/core/Reflection.hpp"

namespace hm::catalogue {

const reflect::TypeInfo& CatalogueReference::staticType() {
    static const auto info = reflect::TypeBuilder<CatalogueReference>("CatalogueReference").build();
    return info;
}

void registerTypes(reflect::Registry& r) {
    r.addAsset<CatalogueReference>("catalogue");
}

} // namespace hm::catalogue
