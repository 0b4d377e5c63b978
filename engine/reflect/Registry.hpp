#pragma once
// The types a World knows by name: what scene files may name in "type" and which asset kinds
// ("audio", "sprite", ...) they may declare. Filled explicitly at start-up by each module's
// register function, so nothing depends on static initialisation order.

#include "engine/reflect/TypeInfo.hpp"

#include <map>
#include <string>
#include <string_view>

namespace hm::reflect {

class Registry {
public:
    /// Registers a component type (T::staticType()).
    template <class T> void add() { addType(T::staticType()); }
    /// Registers an asset type under its scene-file prefix ("audio" for "audio:Step0").
    template <class T> void addAsset(std::string prefix) { addAssetKind(std::move(prefix), T::staticType()); }

    void addType(const TypeInfo& info) { types_[info.name] = &info; }
    void addAssetKind(std::string prefix, const TypeInfo& info) { assetKinds_[std::move(prefix)] = &info; }

    const TypeInfo* find(std::string_view name) const {
        auto it = types_.find(std::string(name));
        return it == types_.end() ? nullptr : it->second;
    }
    const TypeInfo* findAssetKind(std::string_view prefix) const {
        auto it = assetKinds_.find(std::string(prefix));
        return it == assetKinds_.end() ? nullptr : it->second;
    }
    /// The prefix an asset type is registered under ("audio"); "" when it is not registered.
    std::string_view assetKindOf(const TypeInfo& info) const {
        for (const auto& [prefix, type] : assetKinds_)
            if (type == &info) return prefix;
        return {};
    }
    const std::map<std::string, const TypeInfo*>& types() const { return types_; }

private:
    std::map<std::string, const TypeInfo*> types_;
    std::map<std::string, const TypeInfo*> assetKinds_;
};

} // namespace hm::reflect
