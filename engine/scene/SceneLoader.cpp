#include "engine/scene/SceneLoader.hpp"

#include "engine/core/Reflection.hpp"

#include <algorithm>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

namespace hm::scene {

using nlohmann::json;
using reflect::FieldAccess;
using reflect::Kind;

namespace {

const char* jsonTypeName(const json& j) {
    switch (j.type()) {
    case json::value_t::null:
        return "null";
    case json::value_t::boolean:
        return "a bool";
    case json::value_t::string:
        return "a string";
    case json::value_t::array:
        return "an array";
    case json::value_t::object:
        return "an object";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
        return "an integer";
    case json::value_t::number_float:
        return "a number";
    default:
        return "an unsupported value";
    }
}

std::string kindName(Kind k) {
    switch (k) {
    case Kind::Bool:
        return "a bool";
    case Kind::Int:
        return "an integer";
    case Kind::Float:
        return "a number";
    case Kind::String:
        return "a string";
    case Kind::Vec2:
        return "an array of 2 numbers";
    case Kind::Vec3:
        return "an array of 3 numbers";
    case Kind::Vec4:
        return "an array of 4 numbers";
    case Kind::Object:
        return "an object reference \"@id\"";
    case Kind::Component:
        return "a component reference \"@id\" or \"@id/Type\"";
    case Kind::Asset:
        return "an asset reference \"kind:Name\"";
    case Kind::List:
        return "an array";
    case Kind::Struct:
        return "an object";
    case Kind::Value:
        return "a number, bool or string";
    }
    return "a value";
}

// Thrown inside the builder only; buildScene turns it into a Result.
struct BuildError {
    std::string path;
    std::string reason;
};

class Builder {
public:
    Builder(core::World& world, std::string label) : world_(world), label_(std::move(label)) {}

    std::unique_ptr<core::Scene> build(const json& doc, std::string defaultName) {
        if (!doc.is_object()) throw BuildError{"", "a scene file must be a JSON object"};
        static const std::set<std::string> topKeys = {"scene", "assets", "templates", "objects", "content"};
        for (const auto& [key, _] : doc.items())
            if (!topKeys.count(key)) throw BuildError{"/" + key, "unknown key '" + key + "'"};

        std::string name = std::move(defaultName);
        if (doc.contains("scene")) {
            if (!doc["scene"].is_string()) throw BuildError{"/scene", "expected a string"};
            if (name.empty()) name = doc["scene"].get<std::string>();
        }
        if (name.empty()) name = stem(label_);
        scene_ = std::make_unique<core::Scene>(name);

        if (doc.contains("assets")) buildAssets(doc["assets"], "/assets");
        if (doc.contains("templates")) buildTemplates(doc["templates"], "/templates");
        if (doc.contains("objects")) {
            const json& objs = doc["objects"];
            if (!objs.is_array()) throw BuildError{"/objects", "expected an array of objects"};
            for (std::size_t i = 0; i < objs.size(); ++i)
                scene_->addRoot(buildObject(objs[i], "/objects/" + std::to_string(i)));
        }
        for (auto& resolve : deferred_)
            resolve();
        return std::move(scene_);
    }

private:
    // ---- assets and templates ----------------------------------------------------------
    void buildAssets(const json& assets, const std::string& path) {
        if (!assets.is_object()) throw BuildError{path, "expected an object of \"kind:Name\" keys"};
        for (const auto& [key, params] : assets.items()) {
            const std::string p = path + "/" + key;
            const auto colon = key.find(':');
            if (colon == std::string::npos || colon == 0 || colon + 1 == key.size())
                throw BuildError{p, "asset keys are \"kind:Name\""};
            const std::string kind = key.substr(0, colon);
            if (kind == "template") throw BuildError{p, "templates go in \"templates\", not \"assets\""};
            const reflect::TypeInfo* type = world_.types().findAssetKind(kind);
            if (!type) throw BuildError{p, "unknown asset kind '" + kind + "'"};
            auto asset = type->createAsset();
            asset->name = key.substr(colon + 1);
            if (!params.is_object()) throw BuildError{p, "expected an object of fields"};
            setFields(*type, static_cast<void*>(asset.get()), params, p, /*allowRefs=*/false);
            scene_->assets()[key] = std::move(asset);
        }
    }

    void buildTemplates(const json& templates, const std::string& path) {
        if (!templates.is_object()) throw BuildError{path, "expected an object of templates by name"};
        // Declare every template before building any, so templates may name each other in any order.
        std::vector<std::shared_ptr<core::Template>> declared;
        for (const auto& [name, obj] : templates.items()) {
            auto t = std::make_shared<core::Template>();
            t->name = name;
            scene_->assets()["template:" + name] = t;
            declared.push_back(std::move(t));
        }
        std::size_t i = 0;
        for (const auto& [name, obj] : templates.items())
            declared[i++]->root = buildObject(obj, path + "/" + name);
    }

    // ---- objects -----------------------------------------------------------------------
    std::unique_ptr<core::SceneObject> buildObject(const json& j, const std::string& path) {
        if (!j.is_object()) throw BuildError{path, "expected an object"};
        static const std::set<std::string> keys = {"id",       "name",     "tag",   "layer",      "active",
                                                   "position", "rotation", "scale", "components", "children"};
        for (const auto& [key, _] : j.items())
            if (!keys.count(key)) throw BuildError{path + "/" + key, "unknown key '" + key + "'"};

        auto obj = std::make_unique<core::SceneObject>(optString(j, "name", path, "Object"));
        if (j.contains("id")) {
            if (!j["id"].is_string() || j["id"].get<std::string>().empty())
                throw BuildError{path + "/id", "expected a non-empty string"};
            const std::string id = j["id"].get<std::string>();
            if (!ids_.emplace(id, obj.get()).second)
                throw BuildError{path + "/id", "duplicate id '" + id + "'"};
        }
        if (j.contains("tag")) obj->setTag(optString(j, "tag", path, "Untagged"));
        if (j.contains("layer")) {
            const json& l = j["layer"];
            if (!l.is_number_integer() || l.get<int>() < 0 || l.get<int>() > 31)
                throw BuildError{path + "/layer", "expected an integer layer 0..31"};
            obj->setLayer(l.get<int>());
        }
        auto& t = obj->transform();
        if (j.contains("position")) t.localPosition = vec<3>(j["position"], path + "/position");
        if (j.contains("rotation")) t.setLocalEulerAngles(vec<3>(j["rotation"], path + "/rotation"));
        if (j.contains("scale")) t.localScale = vec<3>(j["scale"], path + "/scale");

        if (j.contains("components")) {
            const json& comps = j["components"];
            if (!comps.is_array()) throw BuildError{path + "/components", "expected an array"};
            for (std::size_t i = 0; i < comps.size(); ++i)
                buildComponent(*obj, comps[i], path + "/components/" + std::to_string(i));
        }
        if (j.contains("children")) {
            const json& kids = j["children"];
            if (!kids.is_array()) throw BuildError{path + "/children", "expected an array"};
            for (std::size_t i = 0; i < kids.size(); ++i)
                obj->addChild(buildObject(kids[i], path + "/children/" + std::to_string(i)));
        }
        if (j.contains("active")) {
            if (!j["active"].is_boolean()) throw BuildError{path + "/active", "expected a bool"};
            obj->setActive(j["active"].get<bool>());
        }
        return obj;
    }

    void buildComponent(core::SceneObject& obj, const json& j, const std::string& path) {
        if (!j.is_object()) throw BuildError{path, "expected an object with a \"type\""};
        for (const auto& [key, _] : j.items())
            if (key != "type" && key != "fields" && key != "enabled")
                throw BuildError{path + "/" + key, "unknown key '" + key + "'"};
        if (!j.contains("type") || !j["type"].is_string())
            throw BuildError{path + "/type", "expected a type name"};
        const std::string typeName = j["type"].get<std::string>();
        const reflect::TypeInfo* type = world_.types().find(typeName);
        if (!type || !type->createComponent)
            throw BuildError{path + "/type", "unknown component type '" + typeName + "'"};
        core::Component& c = obj.addComponent(type->createComponent());
        if (j.contains("enabled")) {
            if (!j["enabled"].is_boolean()) throw BuildError{path + "/enabled", "expected a bool"};
            auto* b = dynamic_cast<core::Behaviour*>(&c);
            if (!b) throw BuildError{path + "/enabled", "'" + typeName + "' has no enabled flag"};
            b->setEnabled(j["enabled"].get<bool>());
        }
        if (j.contains("fields")) {
            if (!j["fields"].is_object()) throw BuildError{path + "/fields", "expected an object"};
            setFields(*type, static_cast<void*>(&c), j["fields"], path + "/fields", true);
        }
    }

    // ---- fields ------------------------------------------------------------------------
    void setFields(const reflect::TypeInfo& type, void* object, const json& fields, const std::string& path,
                   bool allowRefs) {
        for (const auto& [name, value] : fields.items()) {
            const reflect::FieldInfo* f = type.findField(name);
            if (!f) throw BuildError{path + "/" + name, "'" + type.name + "' has no field '" + name + "'"};
            const std::string fieldPath = path + "/" + name;
            if (f->range) checkRange(type, *f, value, fieldPath);
            if (f->set)
                setThroughSetter(*f, object, value, fieldPath);
            else
                setValue(f->access, f->address(object), value, fieldPath, allowRefs);
        }
        // A rule is the file's to keep only where the file set one of its fields: a slider
        // given a range but no value reads its value clamped into that range, as it always has.
        for (const auto& check : type.checks) {
            const auto given = std::find_if(check.fields.begin(), check.fields.end(),
                                            [&](const std::string& f) { return fields.contains(f); });
            if (given == check.fields.end()) continue;
            if (std::string why = check.reason(object); !why.empty())
                throw BuildError{path + "/" + *given, why};
        }
    }

    // Checked on the file's own numbers, before any conversion to the field's type can hide a
    // wild value (a float field given 1e300).
    static void checkRange(const reflect::TypeInfo& type, const reflect::FieldInfo& f, const json& v,
                           const std::string& path) {
        auto check = [&](const json& n, const std::string& where) {
            if (!n.is_number()) return; // a wrong type is reported by the setter of the value
            const double d = n.get<double>();
            if (!f.range->contains(d))
                throw BuildError{where, n.dump() + " is out of range: " + type.name + "." + f.name +
                                            " takes " + f.describeRange()};
        };
        if (v.is_array()) {
            for (std::size_t i = 0; i < v.size(); ++i)
                check(v[i], path + "/" + std::to_string(i));
        } else {
            check(v, path);
        }
    }

    // A field behind a setter: the value is read into a temporary of the field's type and
    // handed to the setter, which sees scene values the way it sees game code's.
    void setThroughSetter(const reflect::FieldInfo& f, void* object, const json& v, const std::string& path) {
        auto through = [&](auto value) {
            setValue(f.access, &value, v, path, false);
            f.set(object, &value);
        };
        switch (f.access.kind) {
        case Kind::Bool:
            through(false);
            break;
        case Kind::Int:
            through(0);
            break;
        case Kind::Float:
            through(0.0f);
            break;
        case Kind::String:
            through(std::string());
            break;
        case Kind::Vec2:
            through(glm::vec2(0.0f));
            break;
        case Kind::Vec3:
            through(glm::vec3(0.0f));
            break;
        case Kind::Vec4:
            through(glm::vec4(0.0f));
            break;
        default:
            throw BuildError{path, "field '" + f.name + "' cannot be set from a scene file"};
        }
    }

    void setValue(const FieldAccess& a, void* field, const json& v, const std::string& path, bool allowRefs) {
        auto wrong = [&] {
            return BuildError{path, "expected " + kindName(a.kind) + ", got " + jsonTypeName(v)};
        };
        switch (a.kind) {
        case Kind::Bool:
            if (!v.is_boolean()) throw wrong();
            *static_cast<bool*>(field) = v.get<bool>();
            break;
        case Kind::Int:
            if (!v.is_number_integer()) throw wrong();
            *static_cast<int*>(field) = v.get<int>();
            break;
        case Kind::Float:
            if (!v.is_number()) throw wrong();
            *static_cast<float*>(field) = v.get<float>();
            break;
        case Kind::String:
            if (!v.is_string()) throw wrong();
            *static_cast<std::string*>(field) = v.get<std::string>();
            break;
        case Kind::Vec2:
            *static_cast<glm::vec2*>(field) = vec<2>(v, path);
            break;
        case Kind::Vec3:
            *static_cast<glm::vec3*>(field) = vec<3>(v, path);
            break;
        case Kind::Vec4:
            *static_cast<glm::vec4*>(field) = vec<4>(v, path);
            break;
        case Kind::Value:
            if (v.is_boolean())
                *static_cast<reflect::Value*>(field) = v.get<bool>();
            else if (v.is_number_integer())
                *static_cast<reflect::Value*>(field) = v.get<int>();
            else if (v.is_number())
                *static_cast<reflect::Value*>(field) = v.get<float>();
            else if (v.is_string())
                *static_cast<reflect::Value*>(field) = v.get<std::string>();
            else if (v.is_null())
                *static_cast<reflect::Value*>(field) = std::monostate{};
            else
                throw wrong();
            break;
        case Kind::Object:
        case Kind::Component:
            if (v.is_null()) break;
            if (!v.is_string() || v.get<std::string>().rfind('@', 0) != 0) throw wrong();
            if (!allowRefs) throw BuildError{path, "assets cannot reference scene objects"};
            deferReference(a, field, v.get<std::string>(), path);
            break;
        case Kind::Asset: {
            if (v.is_null()) break;
            if (!v.is_string()) throw wrong();
            auto asset = findAsset(v.get<std::string>(), path);
            if (!a.setAsset(field, asset))
                throw BuildError{path, "'" + v.get<std::string>() + "' is not " +
                                           (a.refType.empty() ? std::string("an asset") : "a " + a.refType)};
            break;
        }
        case Kind::List: {
            if (!v.is_array()) throw wrong();
            a.resize(field, v.size());
            for (std::size_t i = 0; i < v.size(); ++i)
                setValue(*a.element, a.at(field, i), v[i], path + "/" + std::to_string(i), allowRefs);
            break;
        }
        case Kind::Struct:
            if (!v.is_object()) throw wrong();
            setFields(*a.structType, field, v, path, allowRefs);
            break;
        }
    }

    std::shared_ptr<core::Asset> findAsset(const std::string& key, const std::string& path) {
        const auto colon = key.find(':');
        if (colon == std::string::npos || colon == 0 || colon + 1 == key.size())
            throw BuildError{path, "expected an asset reference \"kind:Name\", got '" + key + "'"};
        if (auto it = scene_->assets().find(key); it != scene_->assets().end()) return it->second;
        const std::string kind = key.substr(0, colon);
        // Catalogue references name remote content; they need no declaration.
        if (kind == "catalogue") {
            if (const reflect::TypeInfo* type = world_.types().findAssetKind(kind)) {
                auto asset = type->createAsset();
                asset->name = key.substr(colon + 1);
                scene_->assets()[key] = asset;
                return asset;
            }
        }
        if (kind != "template" && !world_.types().findAssetKind(kind))
            throw BuildError{path, "unknown asset kind '" + kind + "'"};
        throw BuildError{path, "undeclared asset '" + key + "'"};
    }

    // References are resolved once every object exists, so they may point forwards.
    void deferReference(const FieldAccess& a, void* field, std::string ref, std::string path) {
        deferred_.push_back([this, &a, field, ref = std::move(ref), path = std::move(path)] {
            const auto slash = ref.find('/');
            const std::string id = ref.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
            auto it = ids_.find(id);
            if (it == ids_.end()) throw BuildError{path, "no object with id '" + id + "'"};
            core::SceneObject* target = it->second;
            if (a.kind == Kind::Object) {
                if (slash != std::string::npos)
                    throw BuildError{path, "expected an object reference \"@id\""};
                a.setObject(field, target);
                return;
            }
            if (slash != std::string::npos) {
                const std::string typeName = ref.substr(slash + 1);
                core::Component* c = target->findComponentByTypeName(typeName);
                if (!c) throw BuildError{path, "object '" + id + "' has no component '" + typeName + "'"};
                if (!a.setComponent(field, c))
                    throw BuildError{path, "'" + typeName + "' is not a " + a.refType};
                return;
            }
            // "@id" alone: the first component of the field's type (any but the Transform when
            // the field takes any component).
            for (const auto& c : target->components()) {
                if (a.refType.empty() && c.get() == &target->transform()) continue;
                if (a.setComponent(field, c.get())) return;
            }
            throw BuildError{path,
                             "object '" + id + "' has no " + (a.refType.empty() ? "component" : a.refType)};
        });
    }

    // ---- small helpers -----------------------------------------------------------------
    template <int N> glm::vec<N, float> vec(const json& v, const std::string& path) {
        if (!v.is_array() || v.size() != N)
            throw BuildError{path, "expected an array of " + std::to_string(N) + " numbers"};
        glm::vec<N, float> out{};
        for (int i = 0; i < N; ++i) {
            if (!v[static_cast<std::size_t>(i)].is_number())
                throw BuildError{path + "/" + std::to_string(i), "expected a number"};
            out[i] = v[static_cast<std::size_t>(i)].get<float>();
        }
        return out;
    }

    static std::string stem(const std::string& label) {
        std::string s = std::filesystem::path(label).filename().string();
        if (auto dot = s.find('.'); dot != std::string::npos) s.resize(dot);
        return s;
    }

    std::string optString(const json& j, const char* key, const std::string& path, const char* def) {
        if (!j.contains(key)) return def;
        if (!j[key].is_string()) throw BuildError{path + "/" + key, "expected a string"};
        return j[key].get<std::string>();
    }

    core::World& world_;
    std::string label_;
    std::unique_ptr<core::Scene> scene_;
    std::map<std::string, core::SceneObject*> ids_;
    std::vector<std::function<void()>> deferred_;
};

} // namespace

namespace {
core::Result<std::unique_ptr<core::Scene>> buildNamed(core::World& world, std::string_view text,
                                                      std::string_view label, std::string name) {
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::parse_error& e) {
        return core::fail(std::string(label) + ": not valid JSON: " + e.what());
    }
    try {
        Builder builder(world, std::string(label));
        return builder.build(doc, std::move(name));
    } catch (const BuildError& e) {
        return core::fail(std::string(label) + ": " + (e.path.empty() ? "/" : e.path) + ": " + e.reason);
    } catch (const json::exception& e) {
        return core::fail(std::string(label) + ": " + e.what());
    }
}
} // namespace

core::Result<std::unique_ptr<core::Scene>> buildScene(core::World& world, std::string_view text,
                                                      std::string_view label) {
    return buildNamed(world, text, label, "");
}

core::Result<core::Scene*> openSceneFromString(core::World& world, std::string_view json,
                                               std::string_view label, core::LoadMode mode) {
    auto built = buildScene(world, json, label);
    if (!built) return core::fail(built.error());
    if (mode == core::LoadMode::Single)
        for (core::Scene* s : world.openScenes())
            world.unloadScene(s->name());
    return &world.openScene(std::move(built).value());
}

core::Result<std::string> readTextFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return core::fail("cannot read '" + path.string() + "'");
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void JsonSceneFactory::addDocument(std::string name, std::string json, std::string label) {
    if (label.empty()) label = name;
    documents_[std::move(name)] = {std::move(json), std::move(label)};
}

bool JsonSceneFactory::isPlainName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == '\0' || static_cast<unsigned char>(c) < 0x20) return false;
    return name.find("..") == std::string_view::npos;
}

bool JsonSceneFactory::has(const std::string& name) const {
    if (documents_.count(name)) return true;
    if (!isPlainName(name)) return false;
    for (const auto& d : dirs_)
        if (std::filesystem::exists(d / (name + ".scene.json"))) return true;
    return false;
}

core::Result<std::unique_ptr<core::Scene>> JsonSceneFactory::build(core::World& world,
                                                                   const std::string& name) {
    if (auto it = documents_.find(name); it != documents_.end())
        return buildNamed(world, it->second.json, it->second.label, name);
    if (!isPlainName(name)) return core::fail("'" + name + "' is not a valid scene name");
    for (const auto& d : dirs_) {
        const auto path = d / (name + ".scene.json");
        if (!std::filesystem::exists(path)) continue;
        auto text = readTextFile(path);
        if (!text) return core::fail(text.error());
        auto built = buildNamed(world, *text, path.filename().string(), name);
        if (built) built.value()->setPath(path.string());
        return built;
    }
    return core::fail("no scene named '" + name + "'");
}

} // namespace hm::scene
