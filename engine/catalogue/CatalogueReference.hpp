#pragma once
// CatalogueReference: a scene-set reference to a catalogue entry ("catalogue:Level1" in a
// scene file). The key is the asset's name.

#include "engine/core/Asset.hpp"
#include "engine/core/Component.hpp"

#include <string>

namespace hm::catalogue {

class CatalogueReference : public core::Asset {
    HM_ASSET(CatalogueReference)
public:
    CatalogueReference() = default;
    explicit CatalogueReference(std::string key) { name = std::move(key); }
    /// The catalogue key (an address or a label).
    const std::string& key() const { return name; }
    /// True when a key is set (whether the catalogue knows it is only found out by loading).
    bool runtimeKeyIsValid() const { return !name.empty(); }
};

} // namespace hm::catalogue
