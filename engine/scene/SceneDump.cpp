/*
 * Turns the live state of a world into JSON text and can save that text to a file. dumpWorld() has
 * a Writer build a JSON tree, scene by scene and object by object, and print() then lays the tree
 * out as text. Field values are read in place through reflection records: value() and fields()
 * call each other down to scalars. References to objects, components and assets become strings and
 * are not followed, so two objects that refer to each other cannot make the walk loop. Numbers
 * keep their precision in the tree and are rounded only when printed.
 */
#include "engine/scene/SceneDump.hpp"

#include "engine/core/Behaviour.hpp"
#include "engine/core/Reflection.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <system_error>

namespace hm::scene {

namespace {

// Insertion order: the snapshot's own keys in the order a reader looks for them; fields are
// inserted sorted by name.
using json = nlohmann::ordered_json;
using reflect::Kind;

// JSON has no NaN or infinity, and formatFloat() would print them as bare words that break the
// output. Floats therefore pass through here on their way into the tree and become null when they
// are not finite.
json number(double v) {
    if (!std::isfinite(v)) return nullptr;
    return v;
}

// Four decimals: a tenth of a millimetre, a ten-thousandth of a degree. Finer digits are float
// noise (an Euler angle read back from a quaternion) that would make equal states look unequal.
// Trailing zeros go ("0.5", "90"), and so does the sign of a zero.
std::string formatFloat(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.4f", v);
    std::string t = text;
    // The decimal point stops the stripping, so zeros of the whole part survive: "90.0000" becomes
    // "90." and then "90", while "0.5000" stops at "0.5".
    t.erase(t.find_last_not_of('0') + 1);
    if (t.back() == '.') t.pop_back();
    // Small negatives land here too: -0.00001 prints as "-0.0000", is stripped to "-0" and ends as
    // "0".
    if (t == "-0") t = "0";
    return t;
}

bool isScalar(const json& v) {
    return !v.is_array() && !v.is_object();
}

// Indented JSON, with arrays of scalars (vectors, lists of names) on one line.
void print(const json& v, int indent, std::string& out) {
    // The caller has already placed the text up to where this value starts, so only lines after
    // the first are indented here: items by indent + 2, the closing bracket by indent.
    const std::string inner(static_cast<std::size_t>(indent) + 2, ' ');
    // Only JSON floats are rounded. Integers, such as the frame count, take the last branch and
    // keep all their digits.
    if (v.is_number_float()) {
        out += formatFloat(v.get<double>());
    } else if (v.is_object()) {
        if (v.empty()) {
            out += "{}";
            return;
        }
        out += "{\n";
        bool first = true;
        for (const auto& [key, item] : v.items()) {
            out += first ? "" : ",\n";
            first = false;
            // The key goes through dump() for its quotes and escapes. With the default error
            // handler, a key that is not valid UTF-8 would throw.
            out += inner + json(key).dump(-1, ' ', false, json::error_handler_t::replace) + ": ";
            print(item, indent + 2, out);
        }
        out += "\n" + std::string(static_cast<std::size_t>(indent), ' ') + "}";
    } else if (v.is_array()) {
        // An empty array passes this test as well and prints as "[]". One nested array or object
        // is enough to put the items on separate lines.
        if (std::all_of(v.begin(), v.end(), isScalar)) {
            out += "[";
            for (std::size_t i = 0; i < v.size(); ++i) {
                out += i ? ", " : "";
                print(v[i], indent, out);
            }
            out += "]";
            return;
        }
        out += "[\n";
        for (std::size_t i = 0; i < v.size(); ++i) {
            out += i ? ",\n" : "";
            out += inner;
            print(v[i], indent + 2, out);
        }
        out += "\n" + std::string(static_cast<std::size_t>(indent), ' ') + "]";
    } else {
        // Names come from content: text that is not UTF-8 is replaced rather than refused.
        out += v.dump(-1, ' ', false, json::error_handler_t::replace);
    }
}

// `v` points at the first of `n` adjacent floats. A component that is not finite becomes null but
// keeps its place, so the others stay at their index.
json vector(const float* v, int n) {
    json out = json::array();
    for (int i = 0; i < n; ++i)
        out.push_back(number(v[i]));
    return out;
}

class Writer {
public:
    explicit Writer(const core::World& world) : world_(world) {}

    json objectRef(const core::SceneObject* target, const core::SceneObject& from) const {
        if (!target) return nullptr;
        return "@" + where(*target, from) + core::scenePath(*target);
    }

    // Names a component by its owner's path and its type. Siblings of the same type are told apart
    // by how many come before the target: the first gets no suffix, the third ends in "[2]".
    // Reordering components on an object therefore changes these references.
    json componentRef(const core::Component* target, const core::SceneObject& from) const {
        if (!target) return nullptr;
        const core::SceneObject& owner = target->object();
        const std::string& type = target->typeInfo().name;
        std::size_t before = 0;
        for (const auto& c : owner.components()) {
            if (c.get() == target) break;
            if (c->typeInfo().name == type) ++before;
        }
        return "@" + where(owner, from) + core::scenePath(owner) + "/" + type +
               (before > 0 ? "[" + std::to_string(before) + "]" : "");
    }

    // Yields "<kind>:<name>". Templates are tested first, then the kind registered for the asset's
    // type; an asset without type information falls back to "asset".
    json assetRef(const core::Asset* asset) const {
        if (!asset) return nullptr;
        std::string kind;
        if (dynamic_cast<const core::Template*>(asset))
            kind = "template";
        else if (const reflect::TypeInfo* type = asset->typeInfo()) {
            kind = std::string(world_.types().assetKindOf(*type));
            if (kind.empty()) kind = type->name; // made in code, of a kind scene files do not name
        } else {
            kind = "asset";
        }
        return kind + ":" + asset->name;
    }

    // `field` is the field's own address (a member, a list item, a struct's member).
    json value(const reflect::FieldAccess& a, const void* field, const core::SceneObject& from) const {
        // The kind decides how the untyped address is cast, so `a` must describe exactly what
        // `field` points to.
        switch (a.kind) {
        case Kind::Bool:
            return *static_cast<const bool*>(field);
        case Kind::Int:
            return *static_cast<const int*>(field);
        case Kind::Float:
            return number(*static_cast<const float*>(field));
        case Kind::String:
            return *static_cast<const std::string*>(field);
        case Kind::Vec2:
            return vector(&static_cast<const glm::vec2*>(field)->x, 2);
        case Kind::Vec3:
            return vector(&static_cast<const glm::vec3*>(field)->x, 3);
        case Kind::Vec4:
            return vector(&static_cast<const glm::vec4*>(field)->x, 4);
        case Kind::Object:
            return objectRef(a.getObject(field), from);
        case Kind::Component:
            return componentRef(a.getComponent(field), from);
        case Kind::Asset:
            return assetRef(a.getAsset(field));
        case Kind::Value:
            return std::visit(
                [](const auto& v) -> json {
                    using V = std::decay_t<decltype(v)>;
                    // Floats inside a variant need number() like any other; returned directly, a
                    // NaN would reach print().
                    if constexpr (std::is_same_v<V, std::monostate>)
                        return nullptr;
                    else if constexpr (std::is_same_v<V, float>)
                        return number(v);
                    else
                        return v;
                },
                *static_cast<const reflect::Value*>(field));
        case Kind::List: {
            json out = json::array();
            // at() hands out mutable items; nothing here writes through them.
            void* list = const_cast<void*>(field);
            for (std::size_t i = 0, n = a.size(field); i < n; ++i)
                out.push_back(value(*a.element, a.at(list, i), from));
            return out;
        }
        case Kind::Struct:
            return fields(*a.structType, field, from);
        }
        return nullptr;
    }

    // The fields of a component, an asset or a nested struct, given its base address.
    json fields(const reflect::TypeInfo& type, const void* base, const core::SceneObject& from) const {
        // The map does the sorting, because the JSON object keeps insertion order. The order in
        // which a type registers its fields thus has no effect on the dump.
        std::map<std::string, json> sorted;
        for (const auto& f : type.fields) {
            // A getter wins over an address when a field has both. A field with neither is left
            // out.
            if (f.get) {
                sorted[f.name] = throughGetter(f, base, from);
            } else if (f.address) {
                // address() takes the owner mutable, as the loader needs it; read only here.
                sorted[f.name] = value(f.access, f.address(const_cast<void*>(base)), from);
            }
        }
        json out = json::object();
        for (auto& [name, v] : sorted)
            out[name] = std::move(v);
        return out;
    }

    // "scale" is the local scale; unlike position and rotation it has no second entry.
    json object(const core::SceneObject& o) const {
        const core::Transform& t = o.transform();
        const glm::vec3 position = t.position(), euler = t.eulerAngles(), localEuler = t.localEulerAngles();
        json transform = {{"position", vector(&position.x, 3)},
                          {"localPosition", vector(&t.localPosition.x, 3)},
                          {"rotation", vector(&euler.x, 3)},
                          {"localRotation", vector(&localEuler.x, 3)},
                          {"scale", vector(&t.localScale.x, 3)}};
        json components = json::array();
        for (const auto& c : o.components()) {
            // The transform is also in the component list, but has its own entry above.
            if (c.get() == &t) continue;
            json entry = json::object();
            entry["type"] = c->typeInfo().name;
            if (const auto* b = dynamic_cast<const core::Behaviour*>(c.get()))
                entry["enabled"] = b->enabled();
            // The accessors receive the address of the Component base as void*, which C++ does not
            // promise to equal the address of the derived object.
            entry["fields"] = fields(c->typeInfo(), static_cast<const void*>(c.get()), o);
            components.push_back(std::move(entry));
        }
        return {{"path", core::scenePath(o)},
                {"tag", o.tag()},
                {"layer", o.layer()},
                {"transform", std::move(transform)},
                {"components", std::move(components)}};
    }

    // Objects form one flat list, parents before their children; the hierarchy shows only in the
    // paths.
    json scene(const core::Scene& s) const {
        json objects = json::array();
        for (const auto& root : s.roots())
            addActive(*root, objects);
        return {{"scene", s.name()}, {"objects", std::move(objects)}};
    }

private:
    // "" for a target in the scene of the object that refers to it, else "<scene>:".
    static std::string where(const core::SceneObject& target, const core::SceneObject& from) {
        // Two objects that both have no scene count as being in the same one. If only the target
        // has none, the prefix is "?:".
        if (target.scene() == from.scene()) return {};
        return (target.scene() ? target.scene()->name() : std::string("?")) + ":";
    }

    json throughGetter(const reflect::FieldInfo& f, const void* base, const core::SceneObject& from) const {
        // The getter writes into a local holder, which value() then reads by address. The holder's
        // type must match the kind: read(0) for a Float would make value() read an int's bytes as
        // a float.
        auto read = [&](auto holder) {
            f.get(base, &holder);
            return value(f.access, &holder, from);
        };
        switch (f.access.kind) {
        case Kind::Bool:
            return read(false);
        case Kind::Int:
            return read(0);
        case Kind::Float:
            return read(0.0f);
        case Kind::String:
            return read(std::string());
        case Kind::Vec2:
            return read(glm::vec2(0.0f));
        case Kind::Vec3:
            return read(glm::vec3(0.0f));
        case Kind::Vec4:
            return read(glm::vec4(0.0f));
        default:
            return nullptr; // setter fields hold scalars, strings and vectors only
        }
    }

    void addActive(const core::SceneObject& o, json& out) const {
        // Returning before the recursion drops the whole subtree, so children of a skipped object
        // are not visited. References to such objects are still written, and may name a path that
        // has no entry in the dump.
        if (!o.activeInHierarchy() || o.isDestroyRequested()) return;
        out.push_back(object(o));
        for (const auto& c : o.children())
            addActive(*c, out);
    }

    const core::World& world_;
};

} // namespace

std::string dumpWorld(const core::World& world) {
    const Writer writer(world);
    json scenes = json::array();
    for (const core::Scene* s : world.openScenes())
        scenes.push_back(writer.scene(*s));
    // The persistent scene comes last and only when it has root objects, whereas an open scene is
    // listed even when empty.
    if (const core::Scene& kept = world.persistentScene(); !kept.roots().empty())
        scenes.push_back(writer.scene(kept));
    const json dump = {{"frame", world.time().frameCount},
                       {"time", number(world.time().time)},
                       {"scenes", std::move(scenes)}};
    std::string text;
    print(dump, 0, text);
    return text + "\n";
}

core::Result<void> writeDump(const core::World& world, const std::filesystem::path& file) {
    const std::string text = dumpWorld(world);
    std::filesystem::path temporary = file;
    // Appends to the file name, so "out/dump.json" is written as "out/dump.json.partial" in the
    // same directory. The target keeps its old content until the rename.
    temporary += ".partial";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Closing flushes the buffer, so the check below also catches a disk that fills up at the
        // last moment, besides a failed open or write.
        out.close();
        if (!out) return core::fail("cannot write the dump file '" + file.string() + "'");
    }
    std::error_code ec;
    std::filesystem::rename(temporary, file, ec);
    if (ec) {
        // The message is copied first because remove() overwrites `ec`.
        const std::string why = ec.message();
        std::filesystem::remove(temporary, ec);
        return core::fail("cannot write the dump file '" + file.string() + "': " + why);
    }
    return {};
}

} // namespace hm::scene
