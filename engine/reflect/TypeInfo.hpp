#pragma once
// reflect: component and asset types, their fields and their public operations, by name.
//
// Scene files set fields by name, UI buttons and event triggers call operations by name, and
// spawning remaps the references inside a copied object tree: all three go through the
// descriptions here. A type describes itself once, in its own source file:
//
//     const reflect::TypeInfo& ZombieLogic::staticType() {
//         static const auto info = reflect::TypeBuilder<ZombieLogic>("ZombieLogic")
//             .field("life", &ZombieLogic::life)
//             .operation("PlayAction", &ZombieLogic::startPlayAction)
//             .build();
//         return info;
//     }
//
// The description is built once and never changes, so it is safe to share between worlds.

#include <cassert>
#include <charconv>
#include <functional>
#include <glm/glm.hpp>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

// reflect sits below core: it knows core's component, object and asset types by name only.
// How core's reference types (Ref, asset pointers) map onto fields is core's own business
// (engine/core/Reflection.hpp).
namespace hm::core {
class Asset;
class Component;
class SceneObject;
} // namespace hm::core

namespace hm::reflect {

/// What a field holds, as far as scene files and cloning care.
enum class Kind { Bool, Int, Float, String, Vec2, Vec3, Vec4, Object, Component, Asset, List, Struct, Value };

/// The argument of a public operation: none, or one int, float, bool or string.
using Value = std::variant<std::monostate, int, float, bool, std::string>;
enum class ArgKind { None, Int, Float, Bool, String };

struct FieldInfo;
struct TypeInfo;

/// Type-erased access to one field, given the address of the field itself.
struct FieldAccess {
    Kind kind = Kind::Int;
    /// Component type name for Kind::Component; asset type name for Kind::Asset ("" = any).
    std::string refType;

    // Kind::Object
    std::function<core::SceneObject*(const void* field)> getObject;
    std::function<void(void* field, core::SceneObject*)> setObject;
    // Kind::Component: set returns false when the component is not of the field's type.
    std::function<core::Component*(const void* field)> getComponent;
    std::function<bool(void* field, core::Component*)> setComponent;
    // Kind::Asset: set returns false when the asset is not of the field's type.
    std::function<bool(void* field, std::shared_ptr<core::Asset>)> setAsset;
    std::function<const core::Asset*(const void* field)> getAsset;
    // Kind::List
    std::shared_ptr<const FieldAccess> element;
    std::function<std::size_t(const void* field)> size;
    std::function<void(void* field, std::size_t)> resize;
    std::function<void*(void* field, std::size_t)> at;
    // Kind::Struct: a plain struct with its own description (a button's on-click binding).
    const TypeInfo* structType = nullptr;
};

/// The values a numeric field accepts, in the field's unit: from `min` (included, or excluded when
/// `excludesMin`: sizes and masses above 0) to `max` (included). Scene files with a value outside
/// it are refused; setters called at run time with one log and keep the old value. NaN is never
/// in a range.
struct Range {
    double min = 0.0;
    double max = 0.0;
    bool excludesMin = false;
    bool contains(double v) const { return (excludesMin ? v > min : v >= min) && v <= max; }
};

/// The upper end of a range with no limit of its own: the largest float, so that a number a float
/// field cannot hold (1e300) is still refused rather than read as infinity.
inline constexpr double kNoLimit = std::numeric_limits<float>::max();

struct FieldInfo {
    std::string name;
    FieldAccess access;
    /// Address of the field inside an object of the owning type (passed as its base pointer:
    /// Component* for components, Asset* for assets). Null for fields that live behind a setter.
    std::function<void*(void* object)> address;
    /// Fields behind a getter/setter pair (scalars and vectors only): scene values and animated
    /// values go through the setter, so whatever the setter keeps in step stays in step.
    /// `value` points at a value of the field's C++ type.
    std::function<void(void* object, const void* value)> set;
    std::function<void(const void* object, void* value)> get;
    /// Accepted values of an int, float or vector field (every component is checked).
    std::optional<Range> range;
    /// The unit the field is given in ("m", "s", "m/s", "deg", "Hz"...), for messages and tools.
    std::string unit;

    /// "[0, 10] m" — the range as a person reads it ("" when the field has none).
    std::string describeRange() const;
};

/// A rule over several fields of one object that a range cannot state (a slider's value between
/// its minimum and maximum). `reason` returns "" when the object keeps the rule and otherwise
/// says why not. It binds a scene file that sets one of `fields`, and the file is refused with
/// the path of the first of them it sets; defaults alone are never refused.
struct CheckInfo {
    std::vector<std::string> fields;
    std::function<std::string(const void* object)> reason;
};

struct OperationInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(void* object, const Value&)> invoke;
};

struct TypeInfo {
    std::string name;
    bool isAsset = false;
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;
    /// Checked by the scene loader once an object's fields are all set, in this order.
    std::vector<CheckInfo> checks;
    std::function<std::unique_ptr<core::Component>()> createComponent;
    std::function<std::unique_ptr<core::Component>(const core::Component&)> cloneComponent;
    std::function<std::shared_ptr<core::Asset>()> createAsset;

    const FieldInfo* findField(std::string_view n) const {
        for (const auto& f : fields)
            if (f.name == n) return &f;
        return nullptr;
    }
    const OperationInfo* findOperation(std::string_view n) const {
        for (const auto& o : operations)
            if (o.name == n) return &o;
        return nullptr;
    }
};

/// A number for messages: six decimals at most, no trailing zeros ("0.5", "10").
inline std::string formatNumber(double v) {
    std::string t = std::to_string(v);
    t.erase(t.find_last_not_of('0') + 1);
    if (!t.empty() && t.back() == '.') t.pop_back();
    return t;
}

inline std::string FieldInfo::describeRange() const {
    if (!range) return {};
    // Limits are written in code: the shortest text that reads back as the same number shows
    // them as written (0.001 stays "0.001", and a limit of 1e-7 is not shown as 0).
    auto num = [](double v) {
        char buf[32];
        const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
        return std::string(buf, end);
    };
    const std::string upper = range->max >= kNoLimit ? "inf)" : num(range->max) + "]";
    return (range->excludesMin ? "(" : "[") + num(range->min) + ", " + upper +
           (unit.empty() ? "" : " " + unit);
}

// ---- field traits: how each C++ member type maps to a Kind -------------------------------

inline FieldAccess accessOf(Kind kind, std::string refType = {}) {
    FieldAccess a;
    a.kind = kind;
    a.refType = std::move(refType);
    return a;
}

template <class M, class = void> struct FieldTraits;

template <> struct FieldTraits<bool> {
    static FieldAccess access() { return accessOf(Kind::Bool); }
};
template <> struct FieldTraits<int> {
    static FieldAccess access() { return accessOf(Kind::Int); }
};
template <> struct FieldTraits<float> {
    static FieldAccess access() { return accessOf(Kind::Float); }
};
template <> struct FieldTraits<std::string> {
    static FieldAccess access() { return accessOf(Kind::String); }
};
template <> struct FieldTraits<glm::vec2> {
    static FieldAccess access() { return accessOf(Kind::Vec2); }
};
template <> struct FieldTraits<glm::vec3> {
    static FieldAccess access() { return accessOf(Kind::Vec3); }
};
template <> struct FieldTraits<glm::vec4> {
    static FieldAccess access() { return accessOf(Kind::Vec4); }
};
template <class E> struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static_assert(sizeof(E) == sizeof(int), "reflected enums are stored as int");
    static FieldAccess access() { return accessOf(Kind::Int); }
};

/// A scalar operation argument set from a scene file (number, bool or string).
template <> struct FieldTraits<Value> {
    static FieldAccess access() { return accessOf(Kind::Value); }
};

/// Plain structs that describe themselves (static staticType()) nest inside fields and lists.
template <class S>
concept ReflectedStruct = requires {
    S::staticType();
}
&&!std::is_base_of_v<core::Component, S> && !std::is_base_of_v<core::Asset, S>;

template <ReflectedStruct S> struct FieldTraits<S> {
    static FieldAccess access() {
        FieldAccess a = accessOf(Kind::Struct);
        a.structType = &S::staticType();
        return a;
    }
};

template <class E> struct FieldTraits<std::vector<E>> {
    static FieldAccess access() {
        FieldAccess a = accessOf(Kind::List);
        a.element = std::make_shared<const FieldAccess>(FieldTraits<E>::access());
        a.size = [](const void* f) { return static_cast<const std::vector<E>*>(f)->size(); };
        a.resize = [](void* f, std::size_t n) { static_cast<std::vector<E>*>(f)->resize(n); };
        a.at = [](void* f, std::size_t i) -> void* { return &(*static_cast<std::vector<E>*>(f))[i]; };
        return a;
    }
};

template <class Arg> constexpr ArgKind argKind() {
    using A = std::remove_cvref_t<Arg>;
    if constexpr (std::is_same_v<A, int>)
        return ArgKind::Int;
    else if constexpr (std::is_same_v<A, float>)
        return ArgKind::Float;
    else if constexpr (std::is_same_v<A, bool>)
        return ArgKind::Bool;
    else {
        static_assert(std::is_same_v<A, std::string>, "operations take int, float, bool or string");
        return ArgKind::String;
    }
}

/// Builds the TypeInfo of T: a Component, an Asset, or a plain struct used inside fields.
template <class T> class TypeBuilder {
    using Base =
        std::conditional_t<std::is_base_of_v<core::Asset, T>, core::Asset,
                           std::conditional_t<std::is_base_of_v<core::Component, T>, core::Component, T>>;

public:
    explicit TypeBuilder(std::string name) {
        info_.name = std::move(name);
        info_.isAsset = std::is_base_of_v<core::Asset, T>;
        if constexpr (std::is_base_of_v<core::Asset, T>) {
            info_.createAsset = [] { return std::make_shared<T>(); };
        } else if constexpr (std::is_base_of_v<core::Component, T>) {
            if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
                info_.createComponent = [] { return std::make_unique<T>(); };
                info_.cloneComponent = [](const core::Component& c) {
                    return std::make_unique<T>(static_cast<const T&>(c));
                };
            }
        }
    }

    /// Takes over the fields and operations of a base type (colliders share "isTrigger").
    TypeBuilder& inherit(const TypeInfo& base) {
        for (const auto& f : base.fields)
            info_.fields.push_back(f);
        for (const auto& o : base.operations)
            info_.operations.push_back(o);
        for (const auto& c : base.checks)
            info_.checks.push_back(c);
        return *this;
    }

    template <class M, class Owner> TypeBuilder& field(std::string name, M Owner::*member) {
        static_assert(std::is_base_of_v<Owner, T>);
        FieldInfo f;
        f.name = std::move(name);
        f.access = FieldTraits<M>::access();
        f.address = [member](void* object) -> void* {
            T* self = static_cast<T*>(static_cast<Base*>(object));
            return &(static_cast<Owner*>(self)->*member);
        };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    template <class Owner> TypeBuilder& operation(std::string name, void (Owner::*fn)()) {
        info_.operations.push_back({std::move(name), ArgKind::None, [fn](void* object, const Value&) {
                                        T* self = static_cast<T*>(static_cast<Base*>(object));
                                        (static_cast<Owner*>(self)->*fn)();
                                    }});
        return *this;
    }

    template <class Owner, class Arg> TypeBuilder& operation(std::string name, void (Owner::*fn)(Arg)) {
        using A = std::remove_cvref_t<Arg>;
        info_.operations.push_back({std::move(name), argKind<Arg>(), [fn](void* object, const Value& v) {
                                        T* self = static_cast<T*>(static_cast<Base*>(object));
                                        const A* arg = std::get_if<A>(&v);
                                        (static_cast<Owner*>(self)->*fn)(arg ? *arg : A{});
                                    }});
        return *this;
    }

    /// A field read through `get` and written through `set` (an int, float, bool, string or
    /// vector): the setter is where a run-time value is checked and applied.
    template <class Owner, class R, class A>
    TypeBuilder& field(std::string name, R (Owner::*get)() const, void (Owner::*set)(A)) {
        using M = std::remove_cvref_t<R>;
        static_assert(std::is_same_v<M, std::remove_cvref_t<A>>, "getter and setter disagree on the type");
        static_assert(std::is_arithmetic_v<M> || std::is_same_v<M, std::string> ||
                          std::is_same_v<M, glm::vec2> || std::is_same_v<M, glm::vec3> ||
                          std::is_same_v<M, glm::vec4> || std::is_enum_v<M>,
                      "setter fields hold scalars, strings or vectors");
        static_assert(std::is_base_of_v<Owner, T>);
        FieldInfo f;
        f.name = std::move(name);
        f.access = FieldTraits<M>::access();
        f.set = [set](void* object, const void* value) {
            T* self = static_cast<T*>(static_cast<Base*>(object));
            (static_cast<Owner*>(self)->*set)(*static_cast<const M*>(value));
        };
        f.get = [get](const void* object, void* value) {
            const T* self = static_cast<const T*>(static_cast<const Base*>(object));
            *static_cast<M*>(value) = (static_cast<const Owner*>(self)->*get)();
        };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    /// Limits the field added last to [min, max] (both included), given in `unit`.
    TypeBuilder& range(double min, double max, std::string unit = {}) {
        return limit(Range{min, max, false}, std::move(unit));
    }
    /// Limits the field added last to `min` and up (no upper limit), given in `unit`.
    TypeBuilder& atLeast(double min, std::string unit = {}) {
        return limit(Range{min, kNoLimit, false}, std::move(unit));
    }
    /// Limits the field added last to values above `min` (excluded; no upper limit).
    TypeBuilder& above(double min, std::string unit = {}) {
        return limit(Range{min, kNoLimit, true}, std::move(unit));
    }

    /// Adds a rule over `fields`; `reason(const T&)` returns "" when it holds, else why not.
    template <class F> TypeBuilder& check(std::vector<std::string> fields, F reason) {
        info_.checks.push_back({std::move(fields), [reason](const void* object) -> std::string {
                                    const T* self = static_cast<const T*>(static_cast<const Base*>(object));
                                    return reason(*self);
                                }});
        return *this;
    }

    /// States the unit of the field added last, without limiting it.
    TypeBuilder& unit(std::string unit) {
        assert(!info_.fields.empty());
        info_.fields.back().unit = std::move(unit);
        return *this;
    }

    TypeInfo build() { return std::move(info_); }

private:
    TypeBuilder& limit(Range r, std::string unit) {
        assert(!info_.fields.empty() && "a range follows the field it limits");
        const Kind k = info_.fields.back().access.kind;
        assert(
            (k == Kind::Int || k == Kind::Float || k == Kind::Vec2 || k == Kind::Vec3 || k == Kind::Vec4) &&
            "only numeric fields have ranges");
        (void)k;
        info_.fields.back().range = r;
        info_.fields.back().unit = std::move(unit);
        return *this;
    }

    TypeInfo info_;
};

} // namespace hm::reflect
