/*
 * Packs scenes, objects and other files into a zstd-compressed tar with a JSON manifest, and reads
 * such an archive back into memory. writeBundle checks the names, builds the manifest and then
 * writes the members. fromBytes unpacks the members under a size limit, lets the manifest sort
 * them into scenes and objects, and keeps the remainder as plain files. The lookups answer from
 * contents_ until unload() empties it and clears loaded_; after that they find nothing and
 * loadObject() fails. Templates made by loadObject() are tracked weakly, so unload() can reach
 * those still alive.
 */
#include "engine/web/AssetBundle.hpp"

#include "engine/core/World.hpp"
#include "engine/web/Files.hpp"
#include "engine/web/WebService.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <nlohmann/json.hpp>
#include <set>

namespace hm::web {

using nlohmann::json;

namespace {

constexpr const char* kManifest = "bundle.json";

struct ArchiveWriter {
    archive* a = archive_write_new();
    ~ArchiveWriter() { archive_write_free(a); }
};

struct ArchiveReader {
    archive* a = archive_read_new();
    ~ArchiveReader() { archive_read_free(a); }
};

// The size is set before the header is written, because a tar header carries it ahead of the data.
// A short write counts as failure, and so does a mere warning from the header call. The error text
// belongs to the archive, so the entry can be freed before that text is read.
core::Result<void> addMember(archive* a, const std::string& path, const std::string& bytes) {
    archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, path.c_str());
    archive_entry_set_size(e, static_cast<la_int64_t>(bytes.size()));
    archive_entry_set_filetype(e, AE_IFREG);
    archive_entry_set_perm(e, 0644);
    archive_entry_set_mtime(e, 0, 0); // same input, same bytes: the bundle's hash is stable
    const bool ok = archive_write_header(a, e) == ARCHIVE_OK &&
                    (bytes.empty() || archive_write_data(a, bytes.data(), bytes.size()) ==
                                          static_cast<la_ssize_t>(bytes.size()));
    archive_entry_free(e);
    if (!ok)
        return core::fail("can't pack " + path + ": " +
                          (archive_error_string(a) ? archive_error_string(a) : "?"));
    return {};
}

} // namespace

core::Result<std::vector<std::uint8_t>> writeBundle(const BundleContents& contents) {
    json manifest;
    manifest["format"] = 1;
    manifest["name"] = contents.name;
    manifest["scenes"] = json::array();
    manifest["objects"] = json::object();
    // Starts with the manifest's own name, so a scene or file called bundle.json is refused as a
    // duplicate.
    std::set<std::string> names{kManifest};
    std::vector<std::pair<std::string, const std::string*>> members;
    // Records a member without copying its bytes: the stored pointer refers into contents, which
    // must stay unchanged during this call. The archive is not started until every name has been
    // claimed.
    auto claim = [&](const std::string& path, const std::string& bytes) -> core::Result<void> {
        if (!isSafeRelativePath(path))
            return core::fail("unsafe member name in bundle " + contents.name + ": " + path);
        if (!names.insert(path).second)
            return core::fail("duplicate member in bundle " + contents.name + ": " + path);
        members.emplace_back(path, &bytes);
        return {};
    };
    for (const auto& [path, text] : contents.scenes) {
        if (auto r = claim(path, text); !r) return core::fail(r.error());
        manifest["scenes"].push_back(path);
    }
    for (const auto& [name, text] : contents.objects) {
        if (!isPlainFileName(name))
            return core::fail("unsafe object name in bundle " + contents.name + ": " + name);
        // The object "Crate" becomes the member "objects/Crate.json"; a plain file with that same
        // path then collides in claim().
        const std::string path = "objects/" + name + ".json";
        if (auto r = claim(path, text); !r) return core::fail(r.error());
        manifest["objects"][name] = path;
    }
    for (const auto& [path, bytes] : contents.files)
        if (auto r = claim(path, bytes); !r) return core::fail(r.error());

    ArchiveWriter w;
    archive_write_set_format_pax_restricted(w.a);
    archive_write_add_filter_zstd(w.a);
    std::vector<std::uint8_t> out;
    auto open = [](archive*, void*) -> int { return ARCHIVE_OK; };
    // libarchive passes &out back as self and takes the return value as the number of bytes
    // consumed, so the full n is returned.
    auto write = [](archive*, void* self, const void* buffer, size_t n) -> la_ssize_t {
        auto* o = static_cast<std::vector<std::uint8_t>*>(self);
        const auto* b = static_cast<const std::uint8_t*>(buffer);
        o->insert(o->end(), b, b + n);
        return static_cast<la_ssize_t>(n);
    };
    // A last block size of 1 keeps libarchive from padding the end of the output.
    archive_write_set_bytes_in_last_block(w.a, 1);
    if (archive_write_open(w.a, &out, open, write, nullptr) != ARCHIVE_OK)
        return core::fail(std::string("can't start bundle: ") + archive_error_string(w.a));
    if (auto r = addMember(w.a, kManifest, manifest.dump(2)); !r) return core::fail(r.error());
    for (const auto& [path, bytes] : members)
        if (auto r = addMember(w.a, path, *bytes); !r) return core::fail(r.error());
    // Closing flushes the end of the archive through the compressor into out, so it has to come
    // before out is returned.
    if (archive_write_close(w.a) != ARCHIVE_OK)
        return core::fail(std::string("can't finish bundle: ") + archive_error_string(w.a));
    return out;
}

core::Result<std::shared_ptr<AssetBundle>> AssetBundle::fromBytes(std::span<const std::uint8_t> bytes,
                                                                  std::string label) {
    auto bad = [&](const std::string& why) {
        return core::fail(label + ": not a valid asset bundle: " + why);
    };
    ArchiveReader r;
    archive_read_support_filter_zstd(r.a);
    archive_read_support_format_tar(r.a);
    if (archive_read_open_memory(r.a, bytes.data(), bytes.size()) != ARCHIVE_OK)
        return bad(archive_error_string(r.a) ? archive_error_string(r.a) : "unreadable");
    std::map<std::string, std::string> members;
    std::int64_t total = 0;
    archive_entry* e = nullptr;
    while (true) {
        const int rc = archive_read_next_header(r.a, &e);
        if (rc == ARCHIVE_EOF) break;
        if (rc != ARCHIVE_OK) return bad(archive_error_string(r.a) ? archive_error_string(r.a) : "damaged");
        const char* p = archive_entry_pathname(e);
        const std::string path = p ? p : "";
        // One directory or link entry is enough to refuse the whole bundle.
        if (archive_entry_filetype(e) != AE_IFREG) return bad("member '" + path + "' is not a plain file");
        if (!isSafeRelativePath(path)) return bad("member name '" + path + "' leaves the bundle");
        const la_int64_t size = archive_entry_size(e);
        // Tested before the buffer is allocated, so an oversized declared length is refused
        // without reserving that much memory.
        if (size < 0 || total + size > kMaxUnpackedBytes) return bad("unpacks to more than 512 MiB");
        total += size;
        std::string data(static_cast<std::size_t>(size), '\0');
        la_ssize_t got = size ? archive_read_data(r.a, data.data(), data.size()) : 0;
        if (got != size) return bad("member '" + path + "' is truncated");
        if (!members.emplace(path, std::move(data)).second) return bad("duplicate member '" + path + "'");
    }
    auto it = members.find(kManifest);
    if (it == members.end()) return bad("no bundle.json");
    // With exceptions turned off, broken JSON yields a discarded value, which is tested next.
    json manifest = json::parse(it->second, nullptr, false);
    if (manifest.is_discarded() || !manifest.is_object()) return bad("bundle.json is not a JSON object");
    if (!manifest.contains("format") || manifest["format"] != 1) return bad("bundle.json: format must be 1");
    auto out = std::make_shared<AssetBundle>();
    out->label_ = label;
    if (manifest.contains("name") && manifest["name"].is_string()) out->contents_.name = manifest["name"];
    // A missing key counts as an empty list, while a value of another type is refused.
    const json& scenes = manifest.value("scenes", json::array());
    if (!scenes.is_array()) return bad("bundle.json: scenes must be a list");
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        if (!scenes[i].is_string())
            return bad("bundle.json: scenes[" + std::to_string(i) + "] must be a path");
        const std::string path = scenes[i];
        auto m = members.find(path);
        if (m == members.end())
            return bad("bundle.json: scenes[" + std::to_string(i) + "] '" + path + "' is missing");
        out->contents_.scenes.emplace_back(path, std::move(m->second));
        // Taking the member out of the map lets a path be claimed only once: a second mention,
        // under scenes or objects, is reported as missing. It also keeps the scene out of the
        // plain files gathered at the end.
        members.erase(m);
    }
    const json& objects = manifest.value("objects", json::object());
    if (!objects.is_object()) return bad("bundle.json: objects must be an object");
    // nlohmann's json sorts object keys, so objects come out in name order, whereas scenes keep
    // the manifest's order.
    for (const auto& [name, pathValue] : objects.items()) {
        if (!pathValue.is_string()) return bad("bundle.json: objects." + name + " must be a path");
        auto m = members.find(pathValue.get<std::string>());
        if (m == members.end()) return bad("bundle.json: objects." + name + " is missing");
        out->contents_.objects.emplace_back(name, std::move(m->second));
        members.erase(m);
    }
    // The manifest has to go before the sweep that follows, or it would be listed as a plain file.
    members.erase(kManifest);
    for (auto& [path, data] : members)
        out->contents_.files.emplace_back(path, std::move(data));
    return out;
}

core::Result<std::shared_ptr<AssetBundle>> AssetBundle::fromFile(const std::filesystem::path& file) {
    auto text = readFile(file);
    if (!text) return core::fail(text.error());
    // The bytes are viewed, not copied, so text has to live until fromBytes returns.
    const auto* b = reinterpret_cast<const std::uint8_t*>(text->data());
    return fromBytes({b, text->size()}, file.string());
}

std::vector<std::string> AssetBundle::scenePaths() const {
    std::vector<std::string> out;
    if (!loaded_) return out;
    for (const auto& s : contents_.scenes)
        out.push_back(s.first);
    return out;
}

std::string AssetBundle::sceneNameOf(std::string_view path) {
    // "levels/Town.scene.json" and "levels/Town.json" both give "Town", and "a.b.json" gives
    // "a.b". ".hidden" stays whole, because a dot at position 0 does not start an extension.
    const std::size_t slash = path.find_last_of('/');
    std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
    constexpr std::string_view kSceneExt = ".scene.json";
    if (file.size() > kSceneExt.size() && file.substr(file.size() - kSceneExt.size()) == kSceneExt)
        return std::string(file.substr(0, file.size() - kSceneExt.size()));
    const std::size_t dot = file.find_last_of('.');
    return std::string(dot == std::string_view::npos || dot == 0 ? file : file.substr(0, dot));
}

// The full path is tried against every scene before the short names are. Among equal names the
// first listed wins: "Main" finds "a/Main.scene.json" if that comes before "b/Main.scene.json".
// The pointer refers into contents_ and is valid only until unload().
const std::string* AssetBundle::sceneDocument(std::string_view pathOrName) const {
    if (!loaded_) return nullptr;
    for (const auto& [path, text] : contents_.scenes)
        if (path == pathOrName) return &text;
    for (const auto& [path, text] : contents_.scenes)
        if (sceneNameOf(path) == pathOrName) return &text;
    return nullptr;
}

std::vector<std::string> AssetBundle::objectNames() const {
    std::vector<std::string> out;
    if (!loaded_) return out;
    for (const auto& o : contents_.objects)
        out.push_back(o.first);
    return out;
}

const std::string* AssetBundle::objectDocument(std::string_view name) const {
    if (!loaded_) return nullptr;
    for (const auto& [n, text] : contents_.objects)
        if (n == name) return &text;
    return nullptr;
}

// Searches the members that the manifest did not claim; scene and object documents have their own
// lookups.
const std::string* AssetBundle::file(std::string_view path) const {
    if (!loaded_) return nullptr;
    for (const auto& [p, bytes] : contents_.files)
        if (p == path) return &bytes;
    return nullptr;
}

// For "levels/Town.scene.json" the folder searched is "levels/prefabs/"; for a scene path without
// a slash it is "prefabs/".
scene::PrefabReader AssetBundle::prefabsFor(std::string_view scenePath) const {
    const std::size_t slash = scenePath.find_last_of('/');
    const std::string folder =
        std::string(slash == std::string_view::npos ? std::string_view() : scenePath.substr(0, slash + 1)) +
        "prefabs/";
    constexpr std::string_view kExt = ".prefab.json";
    std::map<std::string, scene::SceneText> prefabs;
    if (loaded_)
        for (const auto& [path, bytes] : contents_.files) {
            // The length test keeps folder and extension from overlapping and leaves the name at
            // least one character. "levels/prefabs/Crate.prefab.json" has 32 characters; less 15
            // for the folder and 12 for the extension, 5 remain for "Crate".
            if (path.size() <= folder.size() + kExt.size() || path.rfind(folder, 0) != 0 ||
                !path.ends_with(kExt))
                continue;
            const std::string name = path.substr(folder.size(), path.size() - folder.size() - kExt.size());
            if (scene::JsonSceneFactory::isPlainName(name)) prefabs[name] = {bytes, label_ + ":" + path};
        }
    return scene::prefabsFromTexts(std::move(prefabs));
}

core::Result<std::shared_ptr<core::Template>> AssetBundle::loadObject(core::World& world,
                                                                      std::string_view name) {
    if (!loaded_) return core::fail(label_ + ": the bundle was unloaded");
    const std::string* text = objectDocument(name);
    if (!text) return core::fail(label_ + ": the bundle has no object named '" + std::string(name) + "'");
    auto made = world.service<WebService>().readObject(*text, name, label_ + ":" + std::string(name));
    if (!made) return core::fail(made.error());
    // Kept as a weak reference, so the bundle does not hold the template alive.
    handedOut_.push_back(made.value());
    return made;
}

// With true, templates still alive lose their root, though their holders keep the Template itself.
// With false they stay whole, but the list is cleared all the same, so a later unload(true) no
// longer reaches them.
void AssetBundle::unload(bool unloadLoadedObjects) {
    if (unloadLoadedObjects)
        for (auto& w : handedOut_)
            if (auto t = w.lock()) t->root.reset();
    handedOut_.clear();
    // Only the name survives. Pointers returned earlier by sceneDocument(), objectDocument() and
    // file() must not be used from here on.
    contents_ = BundleContents{contents_.name, {}, {}, {}};
    loaded_ = false;
}

} // namespace hm::web
