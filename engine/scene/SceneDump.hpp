#pragma once
// SceneDump: a JSON snapshot of what is live in a World — every active object of every open
// scene (then the persistent one), in tree order, with its Transform and the reflected fields of
// its components (`hollowmere run --dump T:FILE`). Two runs of the same input give the same
// bytes: keys sorted, floats fixed to 4 decimals, references by path, no addresses.
//
//   { "frame": 750, "time": 12.5,
//     "scenes": [ { "scene": "Level1", "objects": [
//       { "path": "Player/Main Camera", "tag": "MainCamera", "layer": 0,
//         "transform": { "position": [0, 1.7, 0], "localPosition": [0, 1.7, 0],
//                        "rotation": [0, 90, 0], "localRotation": [0, 90, 0], "scale": [1, 1, 1] },
//         "components": [ { "type": "Camera", "enabled": true, "fields": { "fieldOfView": 60, ... } } ] },
//       ... ] } ] }
//
// - "path" is core::scenePath (names from the scene's root; "Window[1]" is the second sibling of
//   that name). Only objects active in the hierarchy are listed; inactive subtrees are left out.
// - "position" and "rotation" are world values, the "local" ones relative to the parent;
//   rotations are Euler degrees as scene files give them; "scale" is the local scale.
// - "components" keeps the object's order and leaves out the Transform; "enabled" is given for
//   behaviours only. Fields are read through reflection, setter fields through their getter.
// - Values: numbers, bools, strings; vectors as arrays; lists as arrays; nested structs as
//   objects of their fields; an object reference "@path", a component reference "@path/Type"
//   ("@path/Type[1]" for the second of its type there), prefixed "Scene:" ("@DontDestroyOnLoad:
//   Music") when the target lies in another scene; a freed target or none is null; an asset
//   "kind:Name" ("audio:Step0", "template:Burst").
// - Floats are rounded to 4 decimals (integral ones print as "90.0"); NaN and infinities as null.

#include "engine/core/World.hpp"

#include <filesystem>
#include <string>

namespace hm::scene {

/// The snapshot of the world as it is now, as indented JSON text ending in a newline.
std::string dumpWorld(const core::World& world);

/// Writes dumpWorld() to `file` (through a temporary file beside it, so a reader never sees half
/// of one). Fails with a message naming the file.
core::Result<void> writeDump(const core::World& world, const std::filesystem::path& file);

} // namespace hm::scene
