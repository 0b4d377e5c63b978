/*
 * Turns catalogue text into a checked CatalogueData, answers lookups on it and writes it back as
 * JSON. parseCatalogue reads the bundles before the entries, because each entry is checked against
 * the bundle names gathered on the way. Its helpers throw Invalid at the first problem, and
 * parseCatalogue catches that and returns a failed Result. Lookups hand out pointers into the
 * bundles and entries vectors, so they hold only until those vectors change or go away.
 * resolveLocation is a separate, later step: parsing leaves placeholders in the locations.
 */
#include "engine/catalogue/CatalogueData.hpp"

#include "engine/web/Files.hpp"
#include "engine/web/Sha256.hpp"

#include <nlohmann/json.hpp>
#include <set>

namespace hm::catalogue {

using nlohmann::json;

namespace {

struct Invalid {
    // Place of the problem in the document, such as "/bundles/0/size"; an empty string means the
    // root.
    std::string path;
    std::string reason;
};

// The returned reference points into obj. The check has to come first, since operator[] on a const
// json must not be used with an absent key.
const json& member(const json& obj, const std::string& key, const std::string& path) {
    if (!obj.contains(key)) throw Invalid{path + "/" + key, "missing"};
    return obj[key];
}

// Only an absent key counts as optional: a key that is present with null or a number fails even
// when required is false.
std::string stringAt(const json& obj, const std::string& key, const std::string& path, bool required = true) {
    if (!obj.contains(key)) {
        if (required) throw Invalid{path + "/" + key, "missing"};
        return {};
    }
    if (!obj[key].is_string()) throw Invalid{path + "/" + key, "expected a string"};
    return obj[key].get<std::string>();
}

// An absent key gives an empty list. Order and duplicates are kept, and a bad element is reported
// with its index, as in "/entries/2/labels/1".
std::vector<std::string> stringsAt(const json& obj, const std::string& key, const std::string& path) {
    std::vector<std::string> out;
    if (!obj.contains(key)) return out;
    const json& list = obj[key];
    if (!list.is_array()) throw Invalid{path + "/" + key, "expected a list of strings"};
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!list[i].is_string())
            throw Invalid{path + "/" + key + "/" + std::to_string(i), "expected a string"};
        out.push_back(list[i].get<std::string>());
    }
    return out;
}

// Refusing unknown keys means a misspelt optional key, such as "lables", is an error and not a
// silently missing value.
void checkKeys(const json& obj, const std::set<std::string>& allowed, const std::string& path) {
    for (const auto& [key, _] : obj.items())
        if (!allowed.count(key)) throw Invalid{path + "/" + key, "unknown key '" + key + "'"};
}

bool allowedLocation(std::string_view loc) {
    std::string_view rest = loc;
    if (rest.substr(0, kLoadPathPlaceholder.size()) == kLoadPathPlaceholder) return true;
    return rest.rfind("http://", 0) == 0 || rest.rfind("https://", 0) == 0 || rest.rfind("file://", 0) == 0;
}

} // namespace

const BundleInfo* CatalogueData::findBundle(std::string_view name) const {
    for (const auto& b : bundles)
        if (b.name == name) return &b;
    return nullptr;
}

const EntryInfo* CatalogueData::findEntry(std::string_view address) const {
    for (const auto& e : entries)
        if (e.address == address) return &e;
    return nullptr;
}

// The flag joins the address and label tests, so an entry whose address and label both equal the
// key is still returned once.
std::vector<const EntryInfo*> CatalogueData::entriesFor(std::string_view key) const {
    std::vector<const EntryInfo*> out;
    for (const auto& e : entries) {
        bool match = e.address == key;
        for (const auto& l : e.labels)
            match = match || l == key;
        if (match) out.push_back(&e);
    }
    return out;
}

core::Result<std::vector<const BundleInfo*>> CatalogueData::bundlesFor(std::string_view key) const {
    const auto found = entriesFor(key);
    if (found.empty())
        return core::fail("the content catalogue has no entry or label '" + std::string(key) + "'");
    // The set removes duplicates but sorts by name, so the result is built by walking bundles
    // instead. With bundles listed as "b", "a" and an entry in "a" that depends on "b", the result
    // is "b", "a".
    std::set<std::string> wanted;
    for (const auto* e : found) {
        wanted.insert(e->bundle);
        wanted.insert(e->dependencies.begin(), e->dependencies.end());
    }
    std::vector<const BundleInfo*> out;
    for (const auto& b : bundles)
        if (wanted.count(b.name)) out.push_back(&b);
    return out;
}

std::string CatalogueData::toJson() const {
    json doc;
    doc["format"] = format;
    // Starting from an explicit array makes an empty list come out as [], which parseCatalogue
    // accepts; an untouched value would be written as null and refused.
    doc["bundles"] = json::array();
    for (const auto& b : bundles)
        doc["bundles"].push_back({{"name", b.name},
                                  {"file", b.file},
                                  {"size", b.size},
                                  {"sha256", b.sha256},
                                  {"location", b.location}});
    doc["entries"] = json::array();
    for (const auto& e : entries)
        doc["entries"].push_back({{"address", e.address},
                                  {"scene", e.scene},
                                  {"path", e.path},
                                  {"labels", e.labels},
                                  {"bundle", e.bundle},
                                  {"dependencies", e.dependencies}});
    return doc.dump(2) + "\n";
}

core::Result<CatalogueData> parseCatalogue(std::string_view text, std::string_view label) {
    const std::string file(label);
    // The last argument turns exceptions off, so a syntax error yields a discarded value that the
    // next line tests.
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded()) return core::fail(file + ": /: not valid JSON");
    try {
        if (!doc.is_object()) throw Invalid{"", "expected an object"};
        checkKeys(doc, {"format", "bundles", "entries"}, "");
        CatalogueData out;
        const json& format = member(doc, "format", "");
        if (!format.is_number_integer() || format.get<int>() != 1) throw Invalid{"/format", "must be 1"};

        const json& bundles = member(doc, "bundles", "");
        if (!bundles.is_array()) throw Invalid{"/bundles", "expected a list"};
        // Both sets detect duplicates; names is also used below to check the bundles that entries
        // refer to.
        std::set<std::string> names, files;
        for (std::size_t i = 0; i < bundles.size(); ++i) {
            const std::string p = "/bundles/" + std::to_string(i);
            const json& b = bundles[i];
            if (!b.is_object()) throw Invalid{p, "expected an object"};
            checkKeys(b, {"name", "file", "size", "sha256", "location"}, p);
            BundleInfo info;
            info.name = stringAt(b, "name", p);
            if (info.name.empty()) throw Invalid{p + "/name", "must not be empty"};
            if (!names.insert(info.name).second)
                throw Invalid{p + "/name", "duplicate bundle '" + info.name + "'"};
            info.file = stringAt(b, "file", p);
            if (!web::isPlainFileName(info.file))
                throw Invalid{p + "/file",
                              "'" + info.file + "' is not a plain file name (no separators, \"..\" or NUL)"};
            if (!files.insert(info.file).second)
                throw Invalid{p + "/file", "duplicate file '" + info.file + "'"};
            const json& size = member(b, "size", p);
            // Fractions such as 1.0 fail the integer test. An unsigned value above the int64 range
            // turns negative in the conversion, so it is refused as well.
            if (!size.is_number_integer() || size.get<std::int64_t>() < 0)
                throw Invalid{p + "/size", "expected a byte count >= 0"};
            info.size = size.get<std::int64_t>();
            info.sha256 = stringAt(b, "sha256", p);
            if (!web::isSha256Hex(info.sha256))
                throw Invalid{p + "/sha256", "expected 64 lowercase hex digits"};
            info.location = stringAt(b, "location", p, false);
            // Runs after the file name has been checked, because the default is built from it:
            // "level1.bundle" becomes the placeholder followed by "/level1.bundle".
            if (info.location.empty()) info.location = std::string(kLoadPathPlaceholder) + "/" + info.file;
            // A JSON string can carry a NUL as an escape, and code that takes C strings would stop
            // reading there.
            if (!allowedLocation(info.location) || info.location.find('\0') != std::string::npos)
                throw Invalid{p + "/location", "must be an http, https or file URL or start with " +
                                                   std::string(kLoadPathPlaceholder)};
            out.bundles.push_back(std::move(info));
        }

        const json& entries = member(doc, "entries", "");
        if (!entries.is_array()) throw Invalid{"/entries", "expected a list"};
        std::set<std::string> addresses;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const std::string p = "/entries/" + std::to_string(i);
            const json& e = entries[i];
            if (!e.is_object()) throw Invalid{p, "expected an object"};
            checkKeys(e, {"address", "scene", "path", "labels", "bundle", "dependencies"}, p);
            EntryInfo info;
            info.address = stringAt(e, "address", p);
            if (info.address.empty()) throw Invalid{p + "/address", "must not be empty"};
            if (!addresses.insert(info.address).second)
                throw Invalid{p + "/address", "duplicate address '" + info.address + "'"};
            info.scene = stringAt(e, "scene", p, false);
            // The scene is read first because it decides whether the path key is required.
            info.path = stringAt(e, "path", p, !info.scene.empty());
            if (!info.path.empty() && !web::isSafeRelativePath(info.path))
                throw Invalid{p + "/path", "'" + info.path + "' is not a relative path inside the bundle"};
            info.labels = stringsAt(e, "labels", p);
            info.bundle = stringAt(e, "bundle", p);
            // names is complete by now. Without this check bundlesFor would silently leave the
            // bundle out, as it returns only bundles it finds in the list.
            if (!names.count(info.bundle))
                throw Invalid{p + "/bundle", "no bundle named '" + info.bundle + "'"};
            info.dependencies = stringsAt(e, "dependencies", p);
            // Repeats and the entry's own bundle are allowed here, since bundlesFor merges them.
            for (std::size_t d = 0; d < info.dependencies.size(); ++d)
                if (!names.count(info.dependencies[d]))
                    throw Invalid{p + "/dependencies/" + std::to_string(d),
                                  "no bundle named '" + info.dependencies[d] + "'"};
            out.entries.push_back(std::move(info));
        }
        return out;
    } catch (const Invalid& bad) {
        // Gives messages such as "catalogue.json: /bundles/0/size: expected a byte count >= 0",
        // with the root shown as "/".
        return core::fail(file + ": " + (bad.path.empty() ? "/" : bad.path) + ": " + bad.reason);
    }
}

// Works in one pass from left to right and doesn't search inserted text again, so a load path that
// itself contains the placeholder can't cause an endless loop.
core::Result<std::string> resolveLocation(std::string_view location, std::string_view loadPath) {
    std::string out;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = location.find(kLoadPathPlaceholder, start);
        if (at == std::string_view::npos) break;
        // Tested only once a placeholder is found, so a location without one resolves even when no
        // load path is set.
        if (loadPath.empty())
            return core::fail("NetworkSettings.AddressablesLoadPath is not set, so '" +
                              std::string(location) + "' can't be resolved");
        std::string_view base = loadPath;
        // Drops all trailing slashes, so "data//" and a location ending in "/level1.bundle" give
        // "data/level1.bundle". The size test keeps a load path of just "/" from becoming empty.
        while (base.size() > 1 && base.back() == '/')
            base.remove_suffix(1);
        out.append(location.substr(start, at - start));
        out.append(base);
        start = at + kLoadPathPlaceholder.size();
    }
    // The text after the last placeholder, or the whole location when there was none.
    out.append(location.substr(start));
    return out;
}

} // namespace hm::catalogue
