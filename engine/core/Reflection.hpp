/*
 * Builds the type-erased accessors through which reflection reads and writes reference fields.
 * Each FieldTraits specialisation tags the field with a Kind and supplies a getter and a setter
 * that cast the void pointer back to the exact field type, so an accessor must only be given a
 * field of the type it was made for. Setters for a specific component or asset type also check the
 * target's dynamic type.
 */
#pragma once
// How core's reference types appear to reflection: Ref<SceneObject> and Ref<Component> fields
// are object and component references (a spawn remaps them inside the copied tree), shared
// asset pointers are asset references checked against the asset's type. Include this, not
// reflect/TypeInfo.hpp alone, in the source file that describes a component or asset.

#include "engine/core/Asset.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Ref.hpp"
#include "engine/reflect/TypeInfo.hpp"

#include <memory>
#include <string>
#include <type_traits>

namespace hm::reflect {

template <> struct FieldTraits<core::Ref<core::Component>> {
    static FieldAccess access() {
        FieldAccess a = accessOf(Kind::Component);
        // get() turns null once the target is freed, so a stale reference reads as no component.
        a.getComponent = [](const void* f) -> core::Component* {
            return static_cast<const core::Ref<core::Component>*>(f)->get();
        };
        // Every component fits this field, so the setter cannot refuse; null clears it.
        a.setComponent = [](void* f, core::Component* c) {
            static_cast<core::Ref<core::Component>*>(f)->reset(c);
            return true;
        };
        return a;
    }
};

template <> struct FieldTraits<core::Ref<core::SceneObject>> {
    static FieldAccess access() {
        FieldAccess a = accessOf(Kind::Object);
        a.getObject = [](const void* f) {
            return static_cast<const core::Ref<core::SceneObject>*>(f)->get();
        };
        a.setObject = [](void* f, core::SceneObject* o) {
            static_cast<core::Ref<core::SceneObject>*>(f)->reset(o);
        };
        return a;
    }
};

// C must provide staticTypeName(), as HM_COMPONENT does, and convert to Component, since the
// getter returns its pointer as one.
template <class C>
struct FieldTraits<core::Ref<C>, std::enable_if_t<!std::is_same_v<C, core::SceneObject> &&
                                                  !std::is_same_v<C, core::Component>>> {
    static FieldAccess access() {
        FieldAccess a = accessOf(Kind::Component, std::string(C::staticTypeName()));
        a.getComponent = [](const void* f) -> core::Component* {
            return static_cast<const core::Ref<C>*>(f)->get();
        };
        a.setComponent = [](void* f, core::Component* c) {
            auto* typed = dynamic_cast<C*>(c);
            // The cast yields null both for a null input and for a wrong type. Testing c separates
            // them: null clears the field, while a wrong type is refused and the old reference
            // stays.
            if (c && !typed) return false;
            static_cast<core::Ref<C>*>(f)->reset(typed);
            return true;
        };
        return a;
    }
};

// Unlike a Ref, this field shares ownership and keeps its asset alive.
template <class A>
struct FieldTraits<std::shared_ptr<A>, std::enable_if_t<std::is_base_of_v<core::Asset, A>>> {
    static FieldAccess access() {
        FieldAccess a = accessOf(Kind::Asset);
        // A plain Asset field takes every asset type, so no type name is set for it.
        if constexpr (!std::is_same_v<A, core::Asset>) a.refType = std::string(A::staticTypeName());
        a.setAsset = [](void* f, std::shared_ptr<core::Asset> asset) {
            auto typed = std::dynamic_pointer_cast<A>(asset);
            // Null empties the field; an asset of another type leaves it unchanged.
            if (asset && !typed) return false;
            *static_cast<std::shared_ptr<A>*>(f) = std::move(typed);
            return true;
        };
        a.getAsset = [](const void* f) -> const core::Asset* {
            return static_cast<const std::shared_ptr<A>*>(f)->get();
        };
        return a;
    }
};

} // namespace hm::reflect
