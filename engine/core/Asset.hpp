#pragma once
// Assets are shared, mostly immutable data that scene files declare once and components
// reference by key ("audio:Step0", "material:ZombieSkin", "template:BloodBurst"). They are
// shared between a scene and every object spawned from it, so they are held by shared_ptr.

#include <memory>
#include <string>

namespace hm::reflect {
struct TypeInfo;
} // namespace hm::reflect

namespace hm::core {

class Asset {
public:
    virtual ~Asset() = default;
    /// The asset's key without its kind prefix ("Step0" for "audio:Step0").
    std::string name;
    /// The reflected type, when the asset kind was registered (scene files need it).
    virtual const reflect::TypeInfo* typeInfo() const { return nullptr; }
};

template <class T> using AssetRef = std::shared_ptr<T>;

} // namespace hm::core
