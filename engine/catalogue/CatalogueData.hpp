#pragma once
// The content catalogue document (catalogue.json): which bundles exist (file name, size,
// SHA-256, remote location) and which entries (scenes by address, with labels such as
// "Scenes") live in which bundle and need which others.
//
//     { "format": 1,
//       "bundles": [ { "name": "level1", "file": "level1.bundle", "size": 5120,
//                      "sha256": "<64 hex>",
//                      "location": "{NetworkSettings.AddressablesLoadPath}/level1.bundle" } ],
//       "entries": [ { "address": "Level1", "scene": "Level1",
//                      "path": "Assets/Scenes/Level1.scene.json", "labels": ["Scenes"],
//                      "bundle": "level1", "dependencies": [] } ] }
//
// A catalogue comes from the network, so everything is validated: a bad one is rejected with
// "<file>: <JSON path>: <reason>".

#include "engine/core/Result.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hm::catalogue {

/// The placeholder that remote locations are written with; replaced by the current load path
/// whenever a location is resolved.
inline constexpr std::string_view kLoadPathPlaceholder = "{NetworkSettings.AddressablesLoadPath}";

struct BundleInfo {
    /// Unique name that entries refer to.
    std::string name;
    /// File name on the server and in the cache: a plain name (no separators, no "..").
    std::string file;
    /// Size in bytes. [Limit: >= 0]
    std::int64_t size = 0;
    /// SHA-256 of the file, 64 lowercase hex digits.
    std::string sha256;
    /// Where the file is fetched from; may contain kLoadPathPlaceholder.
    std::string location;
};

struct EntryInfo {
    /// The key the game loads it by (unique).
    std::string address;
    /// The scene's name once loaded ("" for entries that are not scenes).
    std::string scene;
    /// The scene document's path inside its bundle.
    std::string path;
    std::vector<std::string> labels;
    /// The bundle that holds the entry.
    std::string bundle;
    /// Further bundles the entry needs.
    std::vector<std::string> dependencies;
};

struct CatalogueData {
    int format = 1;
    std::vector<BundleInfo> bundles;
    std::vector<EntryInfo> entries;

    const BundleInfo* findBundle(std::string_view name) const;
    const EntryInfo* findEntry(std::string_view address) const;
    /// Entries with this address or carrying this label.
    std::vector<const EntryInfo*> entriesFor(std::string_view key) const;
    /// Every bundle the key's entries need (their own and their dependencies), each once, in
    /// catalogue order. Fails for a key that names no entry.
    core::Result<std::vector<const BundleInfo*>> bundlesFor(std::string_view key) const;

    /// The catalogue as JSON text (what the content tool writes).
    std::string toJson() const;
};

/// Parses and validates a catalogue. `label` names the file in errors.
core::Result<CatalogueData> parseCatalogue(std::string_view json, std::string_view label);

/// `location` with every placeholder replaced by `loadPath` (a trailing '/' of the load path is
/// dropped). Fails when the location needs the load path and none is set.
core::Result<std::string> resolveLocation(std::string_view location, std::string_view loadPath);

} // namespace hm::catalogue
