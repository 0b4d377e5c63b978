/*
 * Turns scene JSON into a core::Scene, and finds and reads the texts it is built from. buildNamed
 * parses a text and runs one Builder over it: assets and templates are declared first, objects are
 * built next, with template and prefab instances expanded by reading their JSON again, and "@id"
 * references are resolved last, when their targets exist. The Builder shares the file and id scope
 * being read among its methods, so error paths and reference lookups follow the place a text came
 * from. A fault is thrown as BuildError inside the Builder and leaves the public functions as a
 * failed Result. JsonSceneFactory and the PrefabReader makers supply the texts, from memory or
 * from folders.
 */
#include "engine/scene/SceneLoader.hpp"

#include "engine/core/Reflection.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>

namespace hm::scene {

using nlohmann::json;
using reflect::FieldAccess;
using reflect::Kind;

namespace {

// Names what the file holds, for the "got ..." half of setValue's type errors. Signed and unsigned
// integers share one name because the parser picks between them by sign, which means nothing to
// someone editing a scene.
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

// Names what a field wants, for the "expected ..." half of the same errors. The return after the
// switch covers a Kind value outside the cases listed.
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

// nlohmann's message without its "[json.exception.parse_error.101] " tag.
std::string parseFailure(const std::string& label, const json::exception& e) {
    std::string what = e.what();
    // The tag ends at the first "] ", and the erase takes those two characters with it. A message
    // without the tag is kept whole.
    if (what.rfind("[json.exception.", 0) == 0)
        if (const auto end = what.find("] "); end != std::string::npos) what.erase(0, end + 2);
    return label + ": not valid JSON: " + what;
}

// json's own == recurses once per level of nesting, and two hostile declarations can nest a
// million levels deep: this compares with a stack of its own. Numbers compare as json's do.
bool sameJson(const json& a, const json& b) {
    // Pairs still to be compared. The pointers stay valid because neither document changes during
    // the walk.
    std::vector<std::pair<const json*, const json*>> pending{{&a, &b}};
    while (!pending.empty()) {
        const auto [x, y] = pending.back();
        pending.pop_back();
        // One structured side is enough to come in here, so an array against a number fails on the
        // type check. Below, *x != *y sees two scalars and cannot recurse.
        if (x->is_structured() || y->is_structured()) {
            if (x->type() != y->type() || x->size() != y->size()) return false;
            if (x->is_array()) {
                for (std::size_t i = 0; i < x->size(); ++i)
                    pending.emplace_back(&(*x)[i], &(*y)[i]);
            } else {
                // json keeps object keys sorted, so two objects of equal size can be walked in
                // step: the first differing key proves them unequal, whatever order the texts
                // wrote them in.
                for (auto it = x->begin(), jt = y->begin(); it != x->end(); ++it, ++jt) {
                    if (it.key() != jt.key()) return false;
                    pending.emplace_back(&it.value(), &jt.value());
                }
            }
        } else if (*x != *y) {
            return false;
        }
    }
    return true;
}

// The file's integer, when it is one within a 64-bit integer.
std::optional<std::int64_t> wholeNumber(const json& v) {
    // Asked first because is_number_integer() is true for unsigned values too. 9223372036854775808
    // is one past the largest int64 and gives nothing here, where get<int64_t> would wrap it. A
    // number written as 3.0 is a float to the parser and also gives nothing.
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    if (v.is_number_integer()) return v.get<std::int64_t>();
    return std::nullopt;
}

// Thrown inside the builder only; buildScene turns it into a Result.
struct BuildError {
    std::string file;
    std::string path;
    std::string reason;
    std::string via; // " (in the instance at <file>: <path>, ...)", innermost first

    // Reads like "Level1: /objects/0/layer: expected an integer layer 0..31", with the instances
    // it came through appended. An empty path means the document itself and prints as "/".
    std::string message() const { return file + ": " + (path.empty() ? "/" : path) + ": " + reason + via; }
};

// The keys an object may have. buildInstance accepts these plus two of its own, and applyOverride
// uses the set to tell an object key from a component or child name, so a key added here also
// needs handling in applyObjectKey or before it.
const std::set<std::string>& objectKeys() {
    static const std::set<std::string> keys = {"id",       "name",     "tag",   "layer",      "active",
                                               "position", "rotation", "scale", "components", "children"};
    return keys;
}

// Keeps empty pieces: "a//b" gives "a", "", "b", and an empty text gives one empty piece. The
// result therefore has at least one element, which lets callers use back() without a check.
std::vector<std::string> split(std::string_view s, char sep) {
    std::vector<std::string> out;
    std::size_t from = 0;
    while (true) {
        const std::size_t at = s.find(sep, from);
        out.emplace_back(s.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
        if (at == std::string_view::npos) return out;
        from = at + 1;
    }
}

// Joins the parts in [from, to) with "/", undoing split for an id that spans several parts.
std::string join(const std::vector<std::string>& parts, std::size_t from, std::size_t to) {
    std::string out;
    for (std::size_t i = from; i < to; ++i)
        out += (i == from ? "" : "/") + parts[i];
    return out;
}

// The ids one file (or one instance) declares. A reference is looked up in the scope its text
// was read in, then in the scopes around it.
struct Scope {
    // Followed outwards by lookups. It is separate from publishTo: an instance without an id still
    // sees the ids around it, but makes none of its own known there.
    const Scope* parent = nullptr;
    // An instance with an id also makes its ids known around it as "<id>/<inner id>".
    Scope* publishTo = nullptr;
    // The id of the instance. With "door" here, an inner id "hinge" is also entered in publishTo
    // as "door/hinge".
    std::string publishAs;
    std::map<std::string, core::SceneObject*> ids;
};

// One file being read: the scene, or a prefab it instances.
struct File {
    // Goes into error messages and into the expansion keys of this file's templates, so equally
    // named templates of two files stay apart.
    std::string label;
    std::unique_ptr<json> owned; // prefabs; the scene's document belongs to the caller
    const json* root = nullptr;
    Scope* scope = nullptr; // where its templates' ids live
};

// Builds one scene and is then spent: the counters, declarations and pending references belong to
// that single build. The document given to build() must stay alive and unchanged until it returns,
// since declared_ and the Files keep pointers into it.
class Builder {
public:
    Builder(core::World& world, std::string label, const PrefabReader& prefabs, std::size_t sceneBytes)
        : world_(world), label_(std::move(label)), reader_(prefabs), bytes_(sceneBytes) {}

    std::unique_ptr<core::Scene> build(const json& doc, std::string defaultName) {
        File sceneFile;
        sceneFile.label = label_;
        sceneFile.root = &doc;
        sceneFile.scope = newScope(nullptr);
        // Prefab files get this scope as their parent, so a reference in a prefab's templates can
        // fall back on the scene's own ids.
        root_ = sceneFile.scope;
        // Has to be in place before the first fail(), which takes the file's label from it.
        At at(*this, &sceneFile, sceneFile.scope);

        if (!doc.is_object()) fail("", "a scene file must be a JSON object");
        static const std::set<std::string> topKeys = {"scene", "assets", "templates", "objects", "content"};
        for (const auto& [key, _] : doc.items())
            if (!topKeys.count(key)) fail("/" + key, "unknown key '" + key + "'");

        // The caller's name wins, then the "scene" key, then the label up to its first dot. The
        // key's type is checked even when the caller's name makes its value unused.
        std::string name = std::move(defaultName);
        if (doc.contains("scene")) {
            if (!doc.at("scene").is_string()) fail("/scene", "expected a string");
            if (name.empty()) name = doc.at("scene").get<std::string>();
        }
        if (name.empty()) name = stem(label_);
        scene_ = std::make_unique<core::Scene>(name);

        // The order matters: a template's fields may name assets, and an object's fields may name
        // both. findAsset looks only at what has been registered so far and fails for anything
        // else it cannot create.
        if (doc.contains("assets")) declareAssets(doc.at("assets"), "/assets");
        if (doc.contains("templates")) declareTemplates(doc.at("templates"), "/templates", 0);
        if (doc.contains("objects")) {
            const json& objs = doc.at("objects");
            if (!objs.is_array()) fail("/objects", "expected an array of objects");
            for (std::size_t i = 0; i < objs.size(); ++i)
                scene_->addRoot(buildObject(objs[i], "/objects/" + std::to_string(i), 0));
        }
        // Index loop: resolving never adds entries, but the vector is ours to keep stable.
        for (std::size_t i = 0; i < deferred_.size(); ++i)
            if (!deferred_[i].cancelled) deferred_[i].resolve();
        // The move is needed because scene_ is a member, which a return statement does not move
        // from by itself.
        return std::move(scene_);
    }

private:
    // Switches the file and id scope being read; restores them on the way out (errors too).
    struct At {
        // Saves the current pair before replacing it, so nested switches unwind in reverse order:
        // from a prefab back to the template that instanced it, then to the scene.
        At(Builder& b, const File* file, Scope* scope) : b_(b), file_(b.file_), scope_(b.scope_) {
            b.file_ = file;
            b.scope_ = scope;
        }
        ~At() {
            b_.file_ = file_;
            b_.scope_ = scope_;
        }
        At(const At&) = delete;
        At& operator=(const At&) = delete;

    private:
        Builder& b_;
        const File* file_;
        Scope* scope_;
    };

    // A template or prefab being expanded, for cycle checks.
    struct Expanding {
        // The key is "<label>#template:Name" for a template and "prefab:Name" for a prefab.
        // declareTemplates and buildInstance must spell it alike, or a template that contains
        // itself would go unnoticed until the depth limit.
        Expanding(Builder& b, std::string key) : b_(b) { b.expanding_.push_back(std::move(key)); }
        ~Expanding() { b_.expanding_.pop_back(); }
        Expanding(const Expanding&) = delete;
        Expanding& operator=(const Expanding&) = delete;

    private:
        Builder& b_;
    };

    // The instance whose template is being read: errors inside it name the instance too.
    struct Via {
        Via(Builder& b, std::string site) : b_(b) { b.via_.push_back(std::move(site)); }
        ~Via() { b_.via_.pop_back(); }
        Via(const Via&) = delete;
        Via& operator=(const Via&) = delete;

    private:
        Builder& b_;
    };

    // Blames the file now being read, so it suits code that runs while the text is read. Reference
    // errors come later, when file_ is the scene again, and carry their own saved BuildError
    // instead. Being noreturn, it lets callers go on as if the check had held.
    [[noreturn]] void fail(std::string path, std::string reason) const {
        throw BuildError{file_ ? file_->label : label_, std::move(path), std::move(reason), viaText()};
    }

    // The total runs over the whole build and is not reset per instance, so a small file whose
    // instances multiply still meets the limit. Exactly kMaxSceneValues pass and the next one
    // fails.
    void countValue(const std::string& path) {
        if (++values_ > kMaxSceneValues)
            fail(path, "more than " + std::to_string(kMaxSceneValues) +
                           " values set (an instance counts every value it copies)");
    }

    // Walks the stack from its top, giving " (in the instance at B: /object, in the instance at A:
    // /objects/2)" when A's instance led to B. It is empty outside instances, so message() can
    // append it unconditionally.
    std::string viaText() const {
        std::string out;
        for (auto it = via_.rbegin(); it != via_.rend(); ++it)
            out += (out.empty() ? " (in the instance at " : ", in the instance at ") + *it;
        return out.empty() ? out : out + ")";
    }

    // Each Scope has its own allocation because Scope pointers are held by other scopes, by Files
    // and by pending references while the vector grows. They live as long as the Builder for the
    // same reason.
    Scope* newScope(const Scope* parent) {
        scopes_.push_back(std::make_unique<Scope>());
        scopes_.back()->parent = parent;
        return scopes_.back().get();
    }

    // ---- assets and templates ----------------------------------------------------------
    // A key declared a second time (a prefab declaring what the scene or another prefab
    // already did) must say the same thing; it is then the same asset.
    bool alreadyDeclared(const std::string& key, const json& declaration, const std::string& path) {
        auto it = declared_.find(key);
        if (it == declared_.end()) return false;
        if (!sameJson(*it->second.declaration, declaration))
            fail(path, "'" + key + "' is declared differently in " + it->second.file);
        return true;
    }

    void declareAssets(const json& assets, const std::string& path) {
        if (!assets.is_object()) fail(path, "expected an object of \"kind:Name\" keys");
        for (const auto& [key, params] : assets.items()) {
            const std::string p = path + "/" + key;
            const auto colon = key.find(':');
            // Needs text on both sides of the first colon: ":Step0" and "audio:" are refused,
            // while "audio:a:b" is kind "audio" with the name "a:b".
            if (colon == std::string::npos || colon == 0 || colon + 1 == key.size())
                fail(p, "asset keys are \"kind:Name\"");
            const std::string kind = key.substr(0, colon);
            if (kind == "template") fail(p, "templates go in \"templates\", not \"assets\"");
            // Skipping keeps the asset first created, so references from the scene and from
            // several prefabs share one object.
            if (alreadyDeclared(key, params, p)) continue;
            const reflect::TypeInfo* type = world_.types().findAssetKind(kind);
            if (!type) fail(p, "unknown asset kind '" + kind + "'");
            auto asset = type->createAsset();
            asset->name = key.substr(colon + 1);
            if (!params.is_object()) fail(p, "expected an object of fields");
            // References are refused because an asset is not tied to one object of the scene;
            // setValue reports them.
            setFields(*type, static_cast<void*>(asset.get()), params, p, /*allowRefs=*/false);
            // Registered after its fields are read, so those fields can name the assets registered
            // before this one, and not the asset itself.
            scene_->assets()[key] = std::move(asset);
            declared_[key] = {&params, file_->label};
        }
    }

    void declareTemplates(const json& templates, const std::string& path, int depth) {
        // The two passes also let a component field hold a template whose root is still empty:
        // findAsset hands out the shared Template, and its root is filled in by the second loop.
        if (!templates.is_object()) fail(path, "expected an object of templates by name");
        // Declare every template before building any, so templates may name each other in any order.
        std::vector<std::pair<std::shared_ptr<core::Template>, const json*>> fresh;
        for (const auto& [name, obj] : templates.items()) {
            const std::string key = "template:" + name;
            if (alreadyDeclared(key, obj, path + "/" + name)) continue;
            auto t = std::make_shared<core::Template>();
            t->name = name;
            scene_->assets()[key] = t;
            declared_[key] = {&obj, file_->label};
            fresh.emplace_back(std::move(t), &obj);
        }
        for (auto& [t, obj] : fresh) {
            const std::string p = path + "/" + t->name;
            Expanding expanding(*this, file_->label + "#template:" + t->name);
            // Read in the file's own scope, so the ids inside templates share one set with the
            // other ids of that scope. This tree is the one held by the Template asset; an
            // "instance" does not copy it but reads the same JSON again.
            t->root = buildObject(*obj, p, depth);
        }
    }

    // ---- objects -----------------------------------------------------------------------
    // `templateRoot`: the object is the root of a template or prefab being instanced.
    std::unique_ptr<core::SceneObject> buildObject(const json& j, const std::string& path, int depth,
                                                   bool templateRoot = false) {
        if (!j.is_object()) fail(path, "expected an object");
        // Checked before anything is built, so recursion through children and instances is
        // bounded. Top-level objects are at depth 0, and depth kMaxSceneDepth itself is still
        // allowed.
        if (depth > kMaxSceneDepth)
            fail(path, "objects nest more than " + std::to_string(kMaxSceneDepth) +
                           " deep (each level of children and each instance counts one)");
        // Leaves before the object is counted: an instance has no object of its own, and its root
        // is counted when the template's object is built.
        if (j.contains("instance")) return buildInstance(j, path, depth, templateRoot);
        if (++objects_ > kMaxSceneObjects)
            fail(path, "more than " + std::to_string(kMaxSceneObjects) +
                           " objects (an instance counts every object it copies)");
        for (const auto& [key, _] : j.items())
            if (!objectKeys().count(key)) fail(path + "/" + key, "unknown key '" + key + "'");

        auto obj = std::make_unique<core::SceneObject>(optString(j, "name", path, "Object"));
        // Registered before the components and children are read, so a duplicate is reported at
        // this object's own path. Pending references may keep the raw pointer because the finished
        // object moves by unique_ptr and its address stays the same.
        if (j.contains("id")) registerId(*scope_, idOf(j, path), obj.get(), path + "/id");
        applyPlacement(*obj, j, path);
        if (j.contains("components")) addComponents(*obj, j.at("components"), path + "/components");
        if (j.contains("children")) addChildren(*obj, j.at("children"), path + "/children", depth);
        // Applied last, with the components and children already attached; buildInstance keeps the
        // same order.
        if (j.contains("active")) applyObjectKey(*obj, "active", j.at("active"), path + "/active");
        return obj;
    }

    // Builds the template's tree in a fresh pass and then lays this object's own keys over the
    // root. The steps after the inner block run in the instancing file and scope, so references
    // written in the instance or its overrides are looked up there and not inside the template.
    std::unique_ptr<core::SceneObject> buildInstance(const json& j, const std::string& path, int depth,
                                                     bool templateRoot) {
        for (const auto& [key, _] : j.items())
            if (!objectKeys().count(key) && key != "instance" && key != "overrides")
                fail(path + "/" + key, "unknown key '" + key + "'");
        const json& ref = j.at("instance");
        const std::string refPath = path + "/instance";
        // "prefab:Door" gives kind "prefab" and name "Door". A value that is not a string, or has
        // no colon, leaves kind and name empty, and one check then refuses them all.
        const std::string what = ref.is_string() ? ref.get<std::string>() : std::string();
        const auto colon = what.find(':');
        const std::string kind = what.substr(0, colon == std::string::npos ? 0 : colon);
        const std::string name = colon == std::string::npos ? std::string() : what.substr(colon + 1);
        if ((kind != "template" && kind != "prefab") || name.empty())
            fail(refPath, "expected \"template:Name\" or \"prefab:Name\"");
        std::string outerId;
        if (j.contains("id")) {
            outerId = idOf(j, path);
            // Looked up before the template is expanded, so a duplicate is reported before the
            // work of building the tree. registerId makes the entry afterwards, when there is a
            // root to point to.
            if (scope_->ids.count(outerId)) fail(path + "/id", "duplicate id '" + outerId + "'");
        }

        // A template's key carries the file's label because its name is looked up in that file
        // alone; a prefab's name means the same throughout the build.
        const std::string key = kind == "template" ? file_->label + "#" + what : what;
        // Catches indirect cycles as well: when A instances B and B instances A, both keys are on
        // the stack as A comes round again.
        if (std::find(expanding_.begin(), expanding_.end(), key) != expanding_.end())
            fail(refPath, "'" + what + "' is instanced inside itself");

        std::unique_ptr<core::SceneObject> root;
        {
            Expanding expanding(*this, key);
            // Faults in naming the template are the instance's; faults inside it name both.
            const File* from = file_;
            const json* source = nullptr;
            std::string sourcePath;
            std::optional<SceneText> text;
            if (kind == "template") {
                const json* templates =
                    file_->root->contains("templates") ? &file_->root->at("templates") : nullptr;
                if (!templates || !templates->is_object() || !templates->contains(name))
                    fail(refPath, "no template '" + name + "' in " + file_->label);
                source = &templates->at(name);
                sourcePath = "/templates/" + name;
            } else if (!prefabs_.count(name)) {
                text = readPrefab(name, refPath);
            }
            // Placed between reading and opening: a missing prefab is reported at the instance
            // alone, while bad JSON inside the prefab names its own file and the instance that
            // asked for it.
            Via via(*this, file_->label + ": " + path);
            if (kind == "prefab") {
                from = text ? &openPrefab(name, std::move(*text), depth) : prefabs_.at(name).get();
                // openPrefab has checked that "object" exists, and File::root does not change
                // afterwards, so the pointer holds for later instances as well.
                source = &from->root->at("object");
                sourcePath = "/object";
            }
            // A variant's root instance without an id of its own shares the ids of the instance
            // it is the template of; any other instance gets a scope of its own.
            Scope* inner = scope_;
            if (!templateRoot || !outerId.empty()) {
                inner = newScope(scope_);
                if (!outerId.empty()) {
                    inner->publishTo = scope_;
                    inner->publishAs = outerId;
                }
            }
            // Switches the file and scope together for the nested build and restores both when
            // this block ends. The template's "/templates/Name" paths are then reported under the
            // label of the file that holds them.
            At at(*this, from, inner);
            root = buildObject(*source, sourcePath, depth + 1, /*templateRoot=*/true);
        }
        // The root can be found under the instance's id in the outer scope, and also under
        // whatever id the template gave it, as "<instance id>/<inner id>".
        if (!outerId.empty()) registerId(*scope_, outerId, root.get(), path + "/id");
        if (j.contains("name")) applyObjectKey(*root, "name", j.at("name"), path + "/name");
        // Sets just the keys this instance gives, so the rest of the placement stays as the
        // template has it.
        applyPlacement(*root, j, path);
        // Components and children are appended to the template's own, and come before the
        // overrides, so an override path can reach them too.
        if (j.contains("components")) addComponents(*root, j.at("components"), path + "/components");
        if (j.contains("children")) addChildren(*root, j.at("children"), path + "/children", depth);
        if (j.contains("overrides"))
            applyOverrides(*root, j.at("overrides"), path + "/overrides", depth, what);
        if (j.contains("active")) applyObjectKey(*root, "active", j.at("active"), path + "/active");
        return root;
    }

    // Checks the name before the reader sees it, whatever reader the caller supplied. The scene
    // and its prefabs share one byte budget: with the scene's size already in bytes_, each prefab
    // read adds its own, and the build stops once the sum passes kMaxSceneBytes.
    SceneText readPrefab(const std::string& name, const std::string& path) {
        if (!JsonSceneFactory::isPlainName(name)) fail(path, "'" + name + "' is not a plain prefab name");
        if (!reader_)
            fail(path, "'prefab:" + name + "' cannot be read: " + label_ + " comes with no prefab files");
        auto text = reader_(name);
        if (!text) fail(path, text.error());
        bytes_ += text->json.size();
        if (bytes_ > kMaxSceneBytes)
            fail(path, "with " + text->label + " the scene's files come to " + std::to_string(bytes_) +
                           " bytes; a scene and its prefabs may hold " + std::to_string(kMaxSceneBytes));
        return std::move(text).value();
    }

    // Checks a prefab file and merges its declarations, the first time the build instances it.
    const File& openPrefab(const std::string& name, SceneText text, int depth) {
        auto file = std::make_unique<File>();
        file->label = text.label;
        file->owned = std::make_unique<json>();
        try {
            *file->owned = json::parse(text.json);
        } catch (const json::exception& e) {
            // An empty label makes parseFailure start with ": ", and substr(2) drops those two
            // characters because BuildError puts the label in itself. fail() would not do here,
            // since file_ is still the instancing file.
            throw BuildError{text.label, "", parseFailure("", e).substr(2), viaText()};
        }
        file->root = file->owned.get();
        file->scope = newScope(root_);
        // Stays valid after the move below: the map owns the File through a pointer. The File has
        // to live until the build ends, because declared_ and later instances point into its JSON.
        File& f = *file;
        prefabs_[name] = std::move(file);

        At at(*this, &f, f.scope);
        const json& doc = *f.root;
        if (!doc.is_object()) fail("", "a prefab file must be a JSON object");
        static const std::set<std::string> topKeys = {"prefab", "assets", "templates", "object"};
        for (const auto& [key, _] : doc.items())
            if (!topKeys.count(key)) fail("/" + key, "unknown key '" + key + "'");
        // The key is optional, but when given it must equal the name; a value that is not a string
        // compares unequal and fails as well.
        if (doc.contains("prefab") && doc.at("prefab") != name)
            fail("/prefab", "expected \"" + name + "\", the name the file is instanced by");
        if (!doc.contains("object")) fail("", "a prefab file has an \"object\"");
        if (doc.contains("assets")) declareAssets(doc.at("assets"), "/assets");
        // Starts at the depth of the instance that opened the prefab, so chains of prefabs that
        // instance further prefabs in their templates still run into the depth limit.
        if (doc.contains("templates")) declareTemplates(doc.at("templates"), "/templates", depth);
        return f;
    }

    // Adds to what the object already has, in the file's order. An object's "components", an
    // instance's and an override's all come through here.
    void addComponents(core::SceneObject& obj, const json& comps, const std::string& path) {
        if (!comps.is_array()) fail(path, "expected an array");
        for (std::size_t i = 0; i < comps.size(); ++i)
            buildComponent(obj, comps[i], path + "/" + std::to_string(i));
    }

    void addChildren(core::SceneObject& obj, const json& kids, const std::string& path, int depth) {
        if (!kids.is_array()) fail(path, "expected an array");
        // Each child is built whole before it is attached, so while its subtree is read it has no
        // parent yet.
        for (std::size_t i = 0; i < kids.size(); ++i)
            obj.addChild(buildObject(kids[i], path + "/" + std::to_string(i), depth + 1));
    }

    std::string idOf(const json& j, const std::string& path) const {
        const json& id = j.at("id");
        if (!id.is_string() || id.get<std::string>().empty())
            fail(path + "/id", "expected a non-empty string");
        const std::string s = id.get<std::string>();
        // resolveReference splits at "/" and takes "@" as the mark of a reference, so an id with
        // either could not be written back unambiguously.
        if (s.find_first_of("/@") != std::string::npos)
            fail(path + "/id", "an id may not contain '/' or '@' (they separate the parts of a reference)");
        return s;
    }

    void registerId(Scope& scope, const std::string& id, core::SceneObject* obj, const std::string& path) {
        if (!scope.ids.emplace(id, obj).second) fail(path, "duplicate id '" + id + "'");
        std::string name = id;
        // Climbs through the instances that have ids, adding a prefix at each step. With "hinge"
        // inside "door" inside "house", the innermost scope gets "hinge", the next one
        // "door/hinge" and the outer one "house/door/hinge". The climb stops at a scope that
        // publishes nothing.
        for (Scope* at = &scope; at->publishTo; at = at->publishTo) {
            name = at->publishAs + "/" + name;
            if (!at->publishTo->ids.emplace(name, obj).second) fail(path, "duplicate id '" + name + "'");
        }
    }

    // The keys that objects and instances apply at the same point. "name" and "active" are left to
    // the callers, which need them earlier and later.
    void applyPlacement(core::SceneObject& obj, const json& j, const std::string& path) {
        for (const char* key : {"tag", "layer", "position", "rotation", "scale"})
            if (j.contains(key)) applyObjectKey(obj, key, j.at(key), path + "/" + key);
    }

    // Sets one plain key, for objects, instances and overrides alike. "id", "components" and
    // "children" have no branch here and would be ignored without an error, so callers must deal
    // with them first.
    void applyObjectKey(core::SceneObject& obj, const std::string& key, const json& v,
                        const std::string& path) {
        auto& t = obj.transform();
        if (key == "name" || key == "tag") {
            if (!v.is_string()) fail(path, "expected a string");
            if (key == "name")
                obj.setName(v.get<std::string>());
            else
                obj.setTag(v.get<std::string>());
        } else if (key == "layer") {
            const auto layer = wholeNumber(v);
            // wholeNumber refuses 3.0 as well as values beyond 64 bits, so the later cast to int
            // sees nothing but 0 to 31.
            if (!layer || *layer < 0 || *layer > 31) fail(path, "expected an integer layer 0..31");
            obj.setLayer(static_cast<int>(*layer));
        } else if (key == "position") {
            t.localPosition = vec<3>(v, path);
        } else if (key == "rotation") {
            t.setLocalEulerAngles(vec<3>(v, path));
        } else if (key == "scale") {
            t.localScale = vec<3>(v, path);
        } else if (key == "active") {
            if (!v.is_boolean()) fail(path, "expected a bool");
            obj.setActive(v.get<bool>());
        }
    }

    void buildComponent(core::SceneObject& obj, const json& j, const std::string& path) {
        if (!j.is_object()) fail(path, "expected an object with a \"type\"");
        for (const auto& [key, _] : j.items())
            if (key != "type" && key != "fields" && key != "enabled")
                fail(path + "/" + key, "unknown key '" + key + "'");
        if (!j.contains("type") || !j.at("type").is_string()) fail(path + "/type", "expected a type name");
        const std::string typeName = j.at("type").get<std::string>();
        const reflect::TypeInfo* type = world_.types().find(typeName);
        // The registry also holds types that are not components; those have no createComponent and
        // are reported as unknown.
        if (!type || !type->createComponent)
            fail(path + "/type", "unknown component type '" + typeName + "'");
        if (++components_ > kMaxSceneComponents)
            fail(path, "more than " + std::to_string(kMaxSceneComponents) +
                           " components (an instance counts every component it copies)");
        // addComponent takes ownership and gives back the attached component, so setters called
        // while the fields are read run on a component that already has its object.
        core::Component& c = obj.addComponent(type->createComponent());
        if (j.contains("enabled")) setEnabled(c, j.at("enabled"), path + "/enabled");
        if (j.contains("fields")) {
            if (!j.at("fields").is_object()) fail(path + "/fields", "expected an object");
            // Passes the address of the core::Component base. applyOverride passes the same one,
            // and it must: deferredByField_ is keyed by this address, and an override finds the
            // template's pending references through it.
            setFields(*type, static_cast<void*>(&c), j.at("fields"), path + "/fields", true);
        }
    }

    void setEnabled(core::Component& c, const json& v, const std::string& path) {
        if (!v.is_boolean()) fail(path, "expected a bool");
        // The flag belongs to Behaviour, so a component of another class is refused and not
        // silently left as it is.
        auto* b = dynamic_cast<core::Behaviour*>(&c);
        if (!b) fail(path, "'" + c.typeInfo().name + "' has no enabled flag");
        b->setEnabled(v.get<bool>());
    }

    // ---- overrides ---------------------------------------------------------------------
    void applyOverrides(core::SceneObject& root, const json& overrides, const std::string& path, int depth,
                        const std::string& what) {
        if (!overrides.is_object()) fail(path, "expected an object of \"path\": value");
        struct Item {
            std::vector<std::string> segments;
            const json* value;
            std::string path;
            // Chosen from the last segment alone: "Body/children" is stage 0,
            // "Body/Collider/radius" stage 1 and "Body/name" stage 2.
            int stage; // 0 additions, 1 values, 2 names
        };
        std::vector<Item> items;
        for (const auto& [key, value] : overrides.items()) {
            Item item{split(key, '/'), &value, path + "/" + key, 1};
            for (const auto& s : item.segments)
                if (s.empty())
                    fail(item.path, "an override path is child names, then an object key or a component type "
                                    "and one of its fields");
            const std::string& last = item.segments.back();
            if (last == "children" || last == "components") item.stage = 0;
            if (last == "name") item.stage = 2;
            items.push_back(std::move(item));
        }
        // Additions first, outer objects before inner ones (an added child may get additions of
        // its own); names last, so every path names children as the template does.
        std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
            if (a.stage != b.stage) return a.stage < b.stage;
            // Fewer segments means nearer the root. The sort is stable, so overrides that tie keep
            // the key order of the JSON object, and a build gives the same result each time.
            return a.stage == 0 && a.segments.size() < b.segments.size();
        });
        // Fields set one by one are checked against the rules between fields once every
        // override of this instance is in (its height and radius may come as two overrides).
        std::vector<SetByOverride> set;
        // An override that adds children can build an instance with overrides of its own, which
        // runs this method again. Saving and restoring the pointer keeps the two lists apart, and
        // it must be restored before set goes out of scope.
        auto* const outer = setByOverride_;
        setByOverride_ = &set;
        for (const Item& item : items)
            applyOverride(root, item.segments, *item.value, item.path, depth, what);
        setByOverride_ = outer;
        // Runs the rules once per component, at its first entry in the list. With overrides on
        // A.height, B.size and A.radius, A is checked at index 0 and skipped at index 2.
        for (std::size_t i = 0; i < set.size(); ++i) {
            bool first = true;
            for (std::size_t j = 0; j < i && first; ++j)
                first = set[j].component != set[i].component;
            if (!first) continue;
            const core::Component* c = set[i].component;
            // Answers with the path of the override that set the field, so a broken rule points at
            // an override. Rules none of whose fields were overridden here are not run.
            checkRules(c->typeInfo(), c, [&](const std::string& field) -> std::optional<std::string> {
                for (const auto& s : set)
                    if (s.component == c && s.field == field) return s.path;
                return std::nullopt;
            });
        }
    }

    // Walks the path from the instance's root. For "Body/Collider/radius", three segments are left
    // at "Body", so it is a child; two are left at "Collider", a component, so "radius" is its
    // field. For "Body/position", "Body" matches no component and becomes a child, and "position"
    // is then an object key. With one segment left each branch returns or fails, so the loop does
    // not run off its end.
    void applyOverride(core::SceneObject& root, const std::vector<std::string>& segments, const json& value,
                       const std::string& path, int depth, const std::string& what) {
        countValue(path);
        core::SceneObject* obj = &root;
        for (std::size_t i = 0; i < segments.size(); ++i) {
            const std::string& s = segments[i];
            const std::size_t left = segments.size() - i;
            if (left == 1 && s == "id") fail(path, "the ids inside an instance are its template's");
            if (left == 1 && s == "components") return addComponents(*obj, value, path);
            // The target lies i levels below the instance's root, so the depth grows by i and
            // added subtrees count as if they had been written in place.
            if (left == 1 && s == "children")
                return addChildren(*obj, value, path, depth + static_cast<int>(i));
            // Object keys are tried before component types, and component types before child
            // names, so a clash is settled in that order.
            if (left == 1 && objectKeys().count(s)) return applyObjectKey(*obj, s, value, path);
            if (left <= 2) {
                // A null here is no error while a field segment follows: the segment may still be
                // a child's name, which childAt tries below.
                if (core::Component* c = componentAt(*obj, s, path, what)) {
                    const reflect::TypeInfo& type = c->typeInfo();
                    if (left == 1) {
                        if (!value.is_object()) fail(path, "expected an object of " + type.name + " fields");
                        return setFields(type, static_cast<void*>(c), value, path, true);
                    }
                    const std::string& field = segments[i + 1];
                    // A reflected field called "enabled" takes precedence; without one, the name
                    // means the behaviour's flag.
                    if (field == "enabled" && !type.findField(field)) return setEnabled(*c, value, path);
                    setField(type, static_cast<void*>(c), field, value, path, true);
                    // Just single fields are noted. The whole-component form above goes through
                    // setFields, which checks the rules by itself.
                    if (setByOverride_) setByOverride_->push_back({c, field, path});
                    return;
                }
                if (left == 1)
                    fail(path, "'" + obj->name() + "' in " + what + " has no component '" + s + "', and '" +
                                   s + "' is not an object key");
            }
            obj = childAt(*obj, s, path, what);
        }
    }

    // "Name" or "Name[i]": the index counts among siblings of that name only.
    static std::pair<std::string, int> indexed(const std::string& segment) {
        const auto open = segment.rfind('[');
        // "Window[1]" passes, while "Window[]" fails the last test (open is 6, and 8 > 7) and is
        // taken as a plain name with index -1, as is a segment without brackets.
        if (open == std::string::npos || segment.back() != ']' || open + 2 > segment.size() - 1)
            return {segment, -1};
        const std::string digits = segment.substr(open + 1, segment.size() - open - 2);
        // At most six digits keep std::stoi from overflowing. Signs, spaces and letters make the
        // segment a plain name again.
        if (digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string::npos)
            return {segment, -1};
        return {segment.substr(0, open), std::stoi(digits)};
    }

    // `kinds`: what the items are, in the plural ("children").
    template <class Items, class Match>
    auto pick(const Items& items, const std::string& segment, const std::string& path,
              const std::string& kinds, const core::SceneObject& in, const std::string& what, Match match)
        -> decltype(items[0].get()) {
        const auto [name, index] = indexed(segment);
        decltype(items[0].get()) found = nullptr;
        int seen = 0;
        for (const auto& item : items) {
            if (!match(*item, name)) continue;
            // The loop goes on after a find because the count of matches is needed for the
            // ambiguity check and the messages.
            if (seen == index || (index < 0 && seen == 0)) found = item.get();
            ++seen;
        }
        const std::string has = "'" + in.name() + "' in " + what + " has " + std::to_string(seen) + " " +
                                kinds + " '" + name + "'";
        if (index < 0 && seen > 1)
            fail(path, has + ": write '" + name + "[0]' to '" + name + "[" + std::to_string(seen - 1) + "]'");
        if (index >= 0 && !found && seen > 0) fail(path, has + ", not " + std::to_string(index + 1));
        return found;
    }

    // Compares the exact registered type name, so a base class name finds nothing. Returns null
    // when there is no match.
    core::Component* componentAt(const core::SceneObject& obj, const std::string& segment,
                                 const std::string& path, const std::string& what) {
        return pick(obj.components(), segment, path, "components", obj, what,
                    [](const core::Component& c, const std::string& n) { return c.typeInfo().name == n; });
    }

    // Unlike componentAt, does not return null: the walk has nothing else to try once a child is
    // missing.
    core::SceneObject* childAt(const core::SceneObject& obj, const std::string& segment,
                               const std::string& path, const std::string& what) {
        core::SceneObject* child =
            pick(obj.children(), segment, path, "children", obj, what,
                 [](const core::SceneObject& c, const std::string& n) { return c.name() == n; });
        if (!child)
            fail(path, "'" + obj.name() + "' in " + what + " has no child or component '" + segment + "'");
        return child;
    }

    // ---- fields ------------------------------------------------------------------------
    void setFields(const reflect::TypeInfo& type, void* object, const json& fields, const std::string& path,
                   bool allowRefs) {
        for (const auto& [name, value] : fields.items())
            setField(type, object, name, value, path + "/" + name, allowRefs);
        // Comes after the loop so that a rule sees the final values of the fields it compares,
        // whatever order the keys came in.
        checkRules(type, object, [&](const std::string& field) -> std::optional<std::string> {
            if (!fields.contains(field)) return std::nullopt;
            return path + "/" + field;
        });
    }

    // The rules between fields (a slider's value within its own range) bind the fields a file
    // sets, once all of them are in: `given` says where the file set a field, or nothing. A
    // slider given a range but no value reads its value clamped into that range, as it always
    // has.
    void checkRules(const reflect::TypeInfo& type, const void* object,
                    const std::function<std::optional<std::string>(const std::string&)>& given) const {
        for (const auto& check : type.checks)
            for (const auto& field : check.fields)
                if (auto at = given(field)) {
                    if (std::string why = check.reason(object); !why.empty()) fail(*at, why);
                    break;
                }
    }

    // One field of a component or asset. Setting a field again (an override) replaces what
    // the template set, references still waiting to be resolved included.
    void setField(const reflect::TypeInfo& type, void* object, const std::string& name, const json& value,
                  const std::string& fieldPath, bool allowRefs) {
        const reflect::FieldInfo* f = type.findField(name);
        if (!f) fail(fieldPath, "'" + type.name + "' has no field '" + name + "'");
        countValue(fieldPath);
        const FieldKey key{object, f};
        // A pending reference writes through a field address at the end of the build. Left alive,
        // it would overwrite the new value, or write to a list element that a later resize has
        // moved or removed.
        if (auto it = deferredByField_.find(key); it != deferredByField_.end())
            for (std::size_t i : it->second)
                deferred_[i].cancelled = true;
        // deferReference files its entries under key_, so the key has to stand for as long as this
        // value is being read, nested lists and structs included.
        const FieldKey outer = key_;
        key_ = key;
        if (f->range) checkRange(type, *f, value, fieldPath);
        if (f->set)
            setThroughSetter(*f, object, value, fieldPath);
        else
            setValue(f->access, f->address(object), value, fieldPath, allowRefs);
        key_ = outer;
    }

    // Checked on the file's own numbers, before any conversion to the field's type can hide a
    // wild value (a float field given 1e300).
    void checkRange(const reflect::TypeInfo& type, const reflect::FieldInfo& f, const json& v,
                    const std::string& path) const {
        // Arrays are checked item by item, so [0, 5] with 5 out of range is reported at ".../1".
        // The value is compared as a double and printed as the file's own number.
        auto check = [&](const json& n, const std::string& where) {
            if (!n.is_number()) return; // a wrong type is reported by the setter of the value
            const double d = n.get<double>();
            if (!f.range->contains(d))
                fail(where, n.dump() + " is out of range: " + type.name + "." + f.name + " takes " +
                                f.describeRange());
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
        // The type of each default below is the type setValue writes through the pointer:
        // through(0.0) would make a double and have a float stored into it. The setter is called
        // after the value has passed its checks.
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
        // Lists, structs and references have no temporary here and are refused. This is also why
        // through() can pass false for allowRefs.
        default:
            fail(path, "field '" + f.name + "' cannot be set from a scene file");
        }
    }

    void setValue(const FieldAccess& a, void* field, const json& v, const std::string& path, bool allowRefs) {
        // Throws through fail(), so the code after a wrong() call relies on the value having the
        // right type.
        auto wrong = [&] { fail(path, "expected " + kindName(a.kind) + ", got " + jsonTypeName(v)); };
        switch (a.kind) {
        case Kind::Bool:
            if (!v.is_boolean()) wrong();
            *static_cast<bool*>(field) = v.get<bool>();
            break;
        case Kind::Int:
            // Unsigned values count as integers here, but 3.0 does not: the parser reads it as a
            // float, and it is refused even though it is whole.
            if (!v.is_number_integer()) wrong();
            *static_cast<int*>(field) = integer(v, path);
            break;
        case Kind::Float:
            // Integers are accepted too, so a scene may write 60 for a float field.
            if (!v.is_number()) wrong();
            *static_cast<float*>(field) = number(v, path);
            break;
        case Kind::String:
            if (!v.is_string()) wrong();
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
            // The integer test must come before the number test, which is true for integers as
            // well: 3 is stored as an int and 3.0 as a float.
            if (v.is_boolean())
                *static_cast<reflect::Value*>(field) = v.get<bool>();
            else if (v.is_number_integer())
                *static_cast<reflect::Value*>(field) = integer(v, path);
            else if (v.is_number())
                *static_cast<reflect::Value*>(field) = number(v, path);
            else if (v.is_string())
                *static_cast<reflect::Value*>(field) = v.get<std::string>();
            else if (v.is_null())
                *static_cast<reflect::Value*>(field) = std::monostate{};
            else
                wrong();
            break;
        case Kind::Object:
        case Kind::Component:
            // Null leaves the field as it is. A reference the template had waiting is already
            // cancelled by setField, so an override with null keeps it from being set.
            if (v.is_null()) break;
            if (!v.is_string() || v.get<std::string>().rfind('@', 0) != 0) wrong();
            if (!allowRefs) fail(path, "assets cannot reference scene objects");
            deferReference(a, field, v.get<std::string>(), path);
            break;
        case Kind::Asset: {
            if (v.is_null()) break;
            if (!v.is_string()) wrong();
            auto asset = findAsset(v.get<std::string>(), path);
            // The field itself tests whether the asset's class fits and answers false if not.
            if (!a.setAsset(field, asset))
                fail(path, "'" + v.get<std::string>() + "' is not " +
                               (a.refType.empty() ? std::string("an asset") : "a " + a.refType));
            break;
        }
        case Kind::List: {
            if (!v.is_array()) wrong();
            // Counted before resizing: the list's size is the file's to choose.
            for (std::size_t i = 0; i < v.size(); ++i)
                countValue(path);
            // Sized once before the items are read, because a reference in an item keeps its
            // address until the end of the build and growing the list later could move it.
            a.resize(field, v.size());
            for (std::size_t i = 0; i < v.size(); ++i)
                setValue(*a.element, a.at(field, i), v[i], path + "/" + std::to_string(i), allowRefs);
            break;
        }
        case Kind::Struct:
            if (!v.is_object()) wrong();
            // The struct's own fields are part of the field being set: no key of their own.
            for (const auto& [name, value] : v.items()) {
                const reflect::FieldInfo* f = a.structType->findField(name);
                const std::string p = path + "/" + name;
                if (!f) fail(p, "'" + a.structType->name + "' has no field '" + name + "'");
                // A struct's fields skip setField, so the range check and the choice between
                // setter and plain write are repeated here.
                if (f->range) checkRange(*a.structType, *f, value, p);
                if (f->set)
                    setThroughSetter(*f, field, value, p);
                else
                    setValue(f->access, f->address(field), value, p, allowRefs);
            }
            // A struct's rules bind the fields given, like a component's (a blend tree's clips).
            checkRules(*a.structType, field, [&](const std::string& name) -> std::optional<std::string> {
                if (!v.contains(name)) return std::nullopt;
                return path + "/" + name;
            });
            break;
        }
    }

    std::shared_ptr<core::Asset> findAsset(const std::string& key, const std::string& path) {
        const auto colon = key.find(':');
        if (colon == std::string::npos || colon == 0 || colon + 1 == key.size())
            fail(path, "expected an asset reference \"kind:Name\", got '" + key + "'");
        // Hands out the shared asset itself, so fields naming the same key hold the same object.
        if (auto it = scene_->assets().find(key); it != scene_->assets().end()) return it->second;
        const std::string kind = key.substr(0, colon);
        // Catalogue references name remote content; they need no declaration.
        if (kind == "catalogue") {
            if (const reflect::TypeInfo* type = world_.types().findAssetKind(kind)) {
                auto asset = type->createAsset();
                asset->name = key.substr(colon + 1);
                // Stored like a declared asset, so the next reference to the same key finds this
                // one instead of creating another.
                scene_->assets()[key] = asset;
                return asset;
            }
        }
        // Tells a misspelt kind from a missing declaration. "template" is excepted because it is a
        // kind the loader handles itself.
        if (kind != "template" && !world_.types().findAssetKind(kind))
            fail(path, "unknown asset kind '" + kind + "'");
        fail(path, "undeclared asset '" + key + "'");
    }

    // ---- references --------------------------------------------------------------------
    // Resolved once every object exists, so they may point forwards; each in the scope its
    // text was read in.
    void deferReference(const FieldAccess& a, void* field, std::string ref, std::string path) {
        // Records the index the new entry is about to get, so it must come before the push_back.
        deferredByField_[key_].push_back(deferred_.size());
        // The scope, label and instance trail are captured as values because file_, scope_ and
        // via_ will have moved on by the time this runs. The FieldAccess is held by reference and
        // has to outlive the build, and so must the field's address.
        deferred_.push_back({false, [this, &a, field, ref = std::move(ref), path = std::move(path),
                                     scope = scope_, file = file_->label, via = viaText()] {
                                 resolveReference(a, field, ref, *scope, BuildError{file, path, {}, via});
                             }});
    }

    // Looks up the object, then sees whether a component type follows. "@door/hinge/Collider" has
    // three parts: if "door/hinge" is an id, used is 2 and "Collider" is the type. Errors go
    // through failHere, with the place saved when the text was read.
    void resolveReference(const FieldAccess& a, void* field, const std::string& ref, const Scope& scope,
                          BuildError where) {
        auto failHere = [&](std::string reason) {
            where.reason = std::move(reason);
            throw where;
        };
        const std::vector<std::string> parts = split(std::string_view(ref).substr(1), '/');
        core::SceneObject* target = nullptr;
        std::size_t used = 0; // parts naming the object: the longest prefix that is an id
        // Scopes go from the inside out, and within one the longest prefix is tried first. A match
        // in an inner scope ends the search, even if an outer scope has a longer one. Stopping at
        // n = 1 keeps the unsigned counter from wrapping; split gives at least one part.
        for (const Scope* s = &scope; s && !target; s = s->parent)
            for (std::size_t n = parts.size(); n >= 1 && !target; --n)
                if (auto it = s->ids.find(join(parts, 0, n)); it != s->ids.end()) {
                    target = it->second;
                    used = n;
                }
        // At most one part may follow the id, since a reference ends in one type name.
        if (!target || parts.size() - used > 1)
            failHere("no object with id '" + join(parts, 0, std::max<std::size_t>(1, parts.size() - 1)) +
                     "'");
        // When the last part is neither a component of the target nor a known type, it was more
        // likely meant as part of an id, so the message says so. A known type that the object
        // lacks is reported further down.
        if (used < parts.size() && !target->findComponentByTypeName(parts.back()) &&
            !world_.types().find(parts.back()))
            failHere("no object with id '" + join(parts, 0, parts.size()) + "' (nor a component type '" +
                     parts.back() + "')");
        const std::string id = join(parts, 0, used);
        const bool typed = used < parts.size();
        if (a.kind == Kind::Object) {
            if (typed) failHere("expected an object reference \"@id\"");
            a.setObject(field, target);
            return;
        }
        if (typed) {
            const std::string& typeName = parts.back();
            core::Component* c = target->findComponentByTypeName(typeName);
            if (!c) failHere("object '" + id + "' has no component '" + typeName + "'");
            // setComponent tests and stores in one step: false means the component's class does
            // not fit the field.
            if (!a.setComponent(field, c)) failHere("'" + typeName + "' is not a " + a.refType);
            return;
        }
        // "@id" alone: the first component of the field's type (any but the Transform when
        // the field takes any component).
        for (const auto& c : target->components()) {
            // Skipped just for fields that take any component, which would otherwise get the
            // Transform if it comes first. A field of a given type may still match it.
            if (a.refType.empty() && c.get() == &target->transform()) continue;
            if (a.setComponent(field, c.get())) return;
        }
        failHere("object '" + id + "' has no " + (a.refType.empty() ? "component" : a.refType));
    }

    // ---- small helpers -----------------------------------------------------------------
    template <int N> glm::vec<N, float> vec(const json& v, const std::string& path) const {
        if (!v.is_array() || v.size() != N)
            fail(path, "expected an array of " + std::to_string(N) + " numbers");
        glm::vec<N, float> out{};
        for (int i = 0; i < N; ++i) {
            if (!v[static_cast<std::size_t>(i)].is_number())
                fail(path + "/" + std::to_string(i), "expected a number");
            out[i] = number(v[static_cast<std::size_t>(i)], path + "/" + std::to_string(i));
        }
        return out;
    }

    // The file's integer as the int a field keeps: one that does not fit is refused, never
    // wrapped (4294967297 would become 1).
    int integer(const json& v, const std::string& path) const {
        const auto i = wholeNumber(v);
        if (!i || *i < INT_MIN || *i > INT_MAX)
            fail(path, v.dump() + " does not fit an integer field (" + std::to_string(INT_MIN) + " to " +
                           std::to_string(INT_MAX) + ")");
        return static_cast<int>(*i);
    }

    // The file's number as the float a field keeps: one beyond a float's range is refused, never
    // made infinite.
    float number(const json& v, const std::string& path) const {
        const double d = v.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
            fail(path, v.dump() + " is beyond the range of a number field (about -3.4e38 to 3.4e38)");
        return static_cast<float>(d);
    }

    // Cuts at the first dot, so "levels/Level1.scene.json" gives "Level1" and not "Level1.scene".
    static std::string stem(const std::string& label) {
        std::string s = std::filesystem::path(label).filename().string();
        if (auto dot = s.find('.'); dot != std::string::npos) s.resize(dot);
        return s;
    }

    // Falls back to def when the key is absent; a key with another type, null included, is an
    // error.
    std::string optString(const json& j, const char* key, const std::string& path, const char* def) const {
        if (!j.contains(key)) return def;
        if (!j.at(key).is_string()) fail(path + "/" + key, "expected a string");
        return j.at(key).get<std::string>();
    }

    struct Declaration {
        // Points into the scene's document or a prefab's File, both of which outlive the build's
        // declarations.
        const json* declaration = nullptr;
        std::string file;
    };
    struct Deferred {
        // Entries are marked and not erased because deferredByField_ refers to them by index.
        bool cancelled = false;
        std::function<void()> resolve;
    };
    // A top-level field of one component or asset: what an override replaces.
    struct SetByOverride {
        const core::Component* component;
        std::string field;
        std::string path;
    };
    std::vector<SetByOverride>* setByOverride_ = nullptr; // the instance whose overrides apply now

    using FieldKey = std::pair<const void*, const reflect::FieldInfo*>;

    core::World& world_;
    std::string label_;
    // Kept by reference, so the reader passed in must live as long as the Builder.
    const PrefabReader& reader_;
    std::unique_ptr<core::Scene> scene_;
    std::vector<std::unique_ptr<Scope>> scopes_;
    Scope* root_ = nullptr;
    // Set through At, together with scope_, so that a throw restores both. Null outside build(),
    // when fail() falls back to label_.
    const File* file_ = nullptr;
    Scope* scope_ = nullptr;
    // Filled by openPrefab on first use and kept to the end of the build, so it is both a cache
    // and the owner of the JSON others point into.
    std::map<std::string, std::unique_ptr<File>> prefabs_;
    std::map<std::string, Declaration> declared_;
    std::vector<std::string> expanding_;
    std::vector<std::string> via_;
    std::vector<Deferred> deferred_;
    // The pending entries of each top-level field. One list field can have many, and setting the
    // field again cancels them together.
    std::map<FieldKey, std::vector<std::size_t>> deferredByField_;
    FieldKey key_{nullptr, nullptr};
    std::size_t bytes_ = 0; // of the scene and the prefab files read so far
    // These three count over the whole build, instances included, and are compared with their
    // limits before more is built or set.
    std::size_t objects_ = 0;
    std::size_t components_ = 0;
    std::size_t values_ = 0;
};

// Turns each kind of failure into a Result, so nothing derived from std::exception escapes while
// parsing or building. An empty name leaves the choice to the text and its label.
core::Result<std::unique_ptr<core::Scene>> buildNamed(core::World& world, std::string_view text,
                                                      std::string_view label, std::string name,
                                                      const PrefabReader& prefabs) {
    // Comes before parsing, so an oversized text costs no parse. The same size then opens the
    // Builder's byte count.
    if (text.size() > kMaxSceneBytes)
        return core::fail(std::string(label) + ": /: the file is " + std::to_string(text.size()) +
                          " bytes; a scene may hold " + std::to_string(kMaxSceneBytes));
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::exception& e) {
        return core::fail(parseFailure(std::string(label), e));
    }
    try {
        Builder builder(world, std::string(label), prefabs, text.size());
        return builder.build(doc, std::move(name));
    } catch (const BuildError& e) {
        return core::fail(e.message());
    } catch (const std::exception& e) {
        return core::fail(std::string(label) + ": " + e.what());
    }
}

} // namespace

// Passes no name, so the scene is called by its "scene" key, or by its label when it has none.
core::Result<std::unique_ptr<core::Scene>> buildScene(core::World& world, std::string_view text,
                                                      std::string_view label, const PrefabReader& prefabs) {
    return buildNamed(world, text, label, "", prefabs);
}

core::Result<core::Scene*> openSceneFromString(core::World& world, std::string_view json,
                                               std::string_view label, core::LoadMode mode,
                                               const PrefabReader& prefabs) {
    // Built in full before anything is unloaded, so a faulty text leaves the open scenes as they
    // were, even in Single mode.
    auto built = buildScene(world, json, label, prefabs);
    if (!built) return core::fail(built.error());
    if (mode == core::LoadMode::Single)
        for (core::Scene* s : world.openScenes())
            world.unloadScene(s->name());
    return &world.openScene(std::move(built).value());
}

// Lists the prefabs a text names directly, sorted and without duplicates. It does not open them,
// so a caller wanting the whole set must call it again on each prefab's text. The walk ignores
// structure: an "instance" string counts wherever it stands, in unused templates as well.
core::Result<std::vector<std::string>> instancedPrefabs(std::string_view text, std::string_view label) {
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::exception& e) {
        return core::fail(parseFailure(std::string(label), e));
    }
    std::set<std::string> names;
    // A walk over every value, with a stack of our own: files may nest deeply.
    std::vector<const json*> pending{&doc};
    while (!pending.empty()) {
        const json* j = pending.back();
        pending.pop_back();
        if (j->is_object()) {
            for (const auto& [key, value] : j->items()) {
                if (key == "instance" && value.is_string()) {
                    const std::string what = value.get<std::string>();
                    if (what.rfind("prefab:", 0) != 0) continue;
                    // 7 is the length of "prefab:", so "prefab:Door" gives "Door".
                    const std::string name = what.substr(7);
                    if (!JsonSceneFactory::isPlainName(name))
                        return core::fail(std::string(label) + ": '" + what + "' is not a plain prefab name");
                    names.insert(name);
                }
                if (value.is_structured()) pending.push_back(&value);
            }
        } else if (j->is_array()) {
            for (const auto& value : *j)
                if (value.is_structured()) pending.push_back(&value);
        }
    }
    return std::vector<std::string>(names.begin(), names.end());
}

namespace {
// A scene or prefab file from a folder: regular files only (opening a FIFO would block for
// good) and no larger than a build may read.
core::Result<std::string> readSceneFile(const std::filesystem::path& path, const std::string& label) {
    std::error_code ec;
    // With an error code, is_regular_file answers false on failure and does not throw, so a path
    // that cannot be examined is reported the same way.
    if (!std::filesystem::is_regular_file(path, ec)) return core::fail(label + ": not a regular file");
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return core::fail("cannot read '" + path.string() + "'");
    // Tested on the size on disk, before any of it is read into memory. This bounds one file; the
    // Builder bounds the sum.
    if (size > kMaxSceneBytes)
        return core::fail(label + ": /: the file is " + std::to_string(size) + " bytes; a scene may hold " +
                          std::to_string(kMaxSceneBytes));
    return readTextFile(path);
}
} // namespace

PrefabReader prefabsInFolder(std::filesystem::path scenesDir) {
    // The reader owns its copy of the folder and can outlive the caller's path.
    return [dir = std::move(scenesDir)](const std::string& name) -> core::Result<SceneText> {
        const std::string relative = "prefabs/" + name + ".prefab.json";
        // Must come before the name is joined to the folder: a name with separators or ".." could
        // lead to a file elsewhere.
        if (!JsonSceneFactory::isPlainName(name))
            return core::fail("'" + name + "' is not a plain prefab name");
        const auto path = dir / "prefabs" / (name + ".prefab.json");
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) return core::fail("no prefab file " + relative);
        auto text = readSceneFile(path, relative);
        if (!text) return core::fail(text.error());
        // The label is the path relative to the scenes folder, so messages read the same wherever
        // that folder lies.
        return SceneText{std::move(text).value(), relative};
    };
}

// The reader owns the map and returns a copy at each call, so it can be asked for the same prefab
// in build after build. The label given with each text is used as it is.
PrefabReader prefabsFromTexts(std::map<std::string, SceneText> prefabs) {
    return [prefabs = std::move(prefabs)](const std::string& name) -> core::Result<SceneText> {
        auto it = prefabs.find(name);
        if (it == prefabs.end()) return core::fail("no prefab file prefabs/" + name + ".prefab.json here");
        return it->second;
    };
}

core::Result<std::string> readTextFile(const std::filesystem::path& path) {
    // Binary mode keeps the bytes as they are, with no newline translation on platforms that do
    // it.
    std::ifstream in(path, std::ios::binary);
    if (!in) return core::fail("cannot read '" + path.string() + "'");
    std::ostringstream ss;
    // An empty file inserts nothing and sets the fail bit on ss, but str() still gives the empty
    // text, so it is not an error here.
    ss << in.rdbuf();
    return ss.str();
}

void JsonSceneFactory::addDocument(std::string name, std::string json, std::string label,
                                   PrefabReader prefabs) {
    // Has to precede the move of name in the next statement. A document added under an existing
    // name replaces the old one.
    if (label.empty()) label = name;
    documents_[std::move(name)] = {std::move(json), std::move(label), std::move(prefabs)};
}

bool JsonSceneFactory::isPlainName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    // The cast matters where char is signed: the bytes of a UTF-8 letter would be negative, hence
    // below 0x20, and names with such letters would be refused.
    for (char c : name)
        if (c == '/' || c == '\\' || c == '\0' || static_cast<unsigned char>(c) < 0x20) return false;
    // Refuses ".." anywhere, so "a..b" fails too, while single dots as in "Level.1" are allowed.
    return name.find("..") == std::string_view::npos;
}

bool JsonSceneFactory::has(const std::string& name) const {
    // Documents are matched by exact key, so their names need not be plain. Only names that become
    // part of a path are checked, here and in build().
    if (documents_.count(name)) return true;
    if (!isPlainName(name)) return false;
    std::error_code ec;
    for (const auto& d : dirs_)
        if (std::filesystem::exists(d / (name + ".scene.json"), ec)) return true;
    return false;
}

core::Result<std::unique_ptr<core::Scene>> JsonSceneFactory::build(core::World& world,
                                                                   const std::string& name) {
    // Documents added in memory come before the folders and bring their own prefab reader. The
    // requested name is passed on, so the scene carries it even if the text's "scene" key says
    // otherwise.
    if (auto it = documents_.find(name); it != documents_.end())
        return buildNamed(world, it->second.json, it->second.label, name, it->second.prefabs);
    if (!isPlainName(name)) return core::fail("'" + name + "' is not a valid scene name");
    // Folders are tried in order and the first that has the file decides. If that file cannot be
    // read or built, the error is returned and later folders are not tried.
    for (const auto& d : dirs_) {
        const auto path = d / (name + ".scene.json");
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) continue;
        auto text = readSceneFile(path, path.filename().string());
        if (!text) return core::fail(text.error());
        // Prefabs come from the folder the scene was found in, with no search through the others.
        // The temporary reader lives to the end of this statement, which is as long as the Builder
        // needs it.
        auto built = buildNamed(world, *text, path.filename().string(), name, prefabsInFolder(d));
        // Set for scenes that come from a folder; those built from an added document get no path
        // here.
        if (built) built.value()->setPath(path.string());
        return built;
    }
    return core::fail("no scene named '" + name + "'");
}

} // namespace hm::scene
