// hm-content: builds the level scenes into content bundles plus catalogue.json, and serves a
// content folder over HTTP on 127.0.0.1 for development.
//
//   hm-content build SCENES_DIR OUT_DIR [--quiet]
//   hm-content serve CONTENT_DIR [--port N]
//
// A scene is content (not installed with the app) when its file has a "content" block:
//   "content": { "labels": ["Scenes"], "address": "Level1", "bundle": "level1",
//                "dependencies": [], "objects": ["BundledObject"], "files": ["textures/a.png"] }
// "address" defaults to the scene name, "bundle" to the lower-cased scene name; "objects" names
// templates that are also packed as stand-alone objects, in the scene's bundle and each in a
// package of its own, OUT_DIR/AssetBundles/Android/<lower-cased name> (where the web object
// loader looks on the development server); "files" are extra files (relative to the scenes
// folder) packed beside the scene. The prefab files a level instances (and the ones they
// instance) are packed beside it too, as scenes/prefabs/<Name>.prefab.json.

#include "engine/catalogue/CatalogueData.hpp"
#include "engine/scene/SceneLoader.hpp"
#include "engine/web/AssetBundle.hpp"
#include "engine/web/Files.hpp"
#include "engine/web/Sha256.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <httplib.h>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <sys/socket.h>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;
using namespace hm;

namespace {

// Redraws one line on stderr by returning to its start. The text is padded and cut to 40
// characters, so a short name wipes out a longer one before it. The line is ended only when done
// equals total, so a caller has to finish with such a call.
void progressBar(std::size_t done, std::size_t total, const std::string& what, bool quiet) {
    if (quiet) return;
    constexpr int kWidth = 30;
    // With 1 of 4 done this is 30 * 1 / 4 = 7 marks and 23 spaces. A total of zero gives a full
    // bar and avoids dividing by zero.
    const int filled = total ? static_cast<int>(kWidth * done / total) : kWidth;
    std::fprintf(stderr, "\r[%s%s] %zu/%zu %-40.40s", std::string(filled, '#').c_str(),
                 std::string(kWidth - filled, ' ').c_str(), done, total, what.c_str());
    if (done == total) std::fprintf(stderr, "\n");
    std::fflush(stderr);
}

struct SceneSource {
    fs::path file;
    std::string text;
    json doc;
    std::string name;
};

// A missing key means an empty list, but a present key of the wrong type, null included, throws.
// The message names the file and the JSON path, and build() turns it into an exit code of 1.
std::vector<std::string> stringList(const json& obj, const char* key, const std::string& where) {
    std::vector<std::string> out;
    if (!obj.contains(key)) return out;
    if (!obj[key].is_array())
        throw std::runtime_error(where + ": /content/" + key + ": expected a list of strings");
    for (const auto& v : obj[key]) {
        if (!v.is_string())
            throw std::runtime_error(where + ": /content/" + key + ": expected a list of strings");
        out.push_back(v.get<std::string>());
    }
    return out;
}

// Packs the prefab files `text` instances, and the ones those instance, as members beside the
// scene (a scene read from a bundle finds its prefabs in that bundle only).
void packPrefabs(const fs::path& scenesDir, const std::string& where, const std::string& text,
                 web::BundleContents& contents) {
    // Starts from what the bundle already holds, because several scenes can share one bundle and a
    // prefab they both use should be packed once.
    std::set<std::string> packed;
    for (const auto& f : contents.files)
        packed.insert(f.first);
    std::vector<std::pair<std::string, std::string>> pending{{where, text}}; // label, text
    while (!pending.empty()) {
        // The entry is moved into a local before pop_back() destroys it. Growing pending further
        // down then cannot disturb label and body.
        const auto [label, body] = std::move(pending.back());
        pending.pop_back();
        auto names = scene::instancedPrefabs(body, label);
        if (!names) throw std::runtime_error(names.error());
        for (const auto& name : *names) {
            const std::string relative = "prefabs/" + name + ".prefab.json";
            // The insert both tests and marks the name, which also ends cycles: if A instances B
            // and B instances A, each is packed once and the second request for A is skipped here.
            if (!packed.insert("scenes/" + relative).second) continue;
            auto bytes = web::readFile(scenesDir / relative);
            // label is the file that instances the prefab, so a missing prefab is reported against
            // the place that asks for it.
            if (!bytes) throw std::runtime_error(label + ": 'prefab:" + name + "': " + bytes.error());
            contents.files.emplace_back("scenes/" + relative, *bytes);
            // The prefab's own text is queued so that its instances are followed too. The bytes
            // are copied into the bundle first and moved only here, at their last use.
            pending.emplace_back(relative, std::move(bytes).value());
        }
    }
}

// Works in two stages. All scenes are read and checked in memory first, so a faulty scene stops
// the build before anything is written; then come the bundles, the single-object packages and,
// last, catalogue.json. Files already in outDir from earlier builds are not removed.
int build(const fs::path& scenesDir, const fs::path& outDir, bool quiet) {
    std::vector<fs::path> files;
    std::error_code ec;
    // Looks at the top level of the folder only, so prefab files in the prefabs subfolder are
    // reached solely through the scenes that instance them.
    for (const auto& f : fs::directory_iterator(scenesDir, ec))
        if (f.is_regular_file() && f.path().filename().string().ends_with(".scene.json"))
            files.push_back(f.path());
    // A folder that can't be opened makes the loop above run zero times. Only ec tells that apart
    // from a folder without scenes.
    if (ec) {
        std::cerr << "hm-content: can't read " << scenesDir << ": " << ec.message() << "\n";
        return 1;
    }
    // Directory iteration has no defined order. Sorting makes the order of catalogue entries and
    // bundle members depend on file names alone.
    std::sort(files.begin(), files.end());

    struct Bundle {
        web::BundleContents contents;
    };
    std::map<std::string, Bundle> bundles;
    catalogue::CatalogueData cat;
    // Bundle names in order of first use, since the map would give them back alphabetically. The
    // bundles are written and listed in this order.
    std::vector<std::string> order;
    std::map<std::string, web::BundleContents> singles; // by package file name
    try {
        for (const auto& file : files) {
            auto text = web::readFile(file);
            if (!text) throw std::runtime_error(text.error());
            // Parsing with exceptions off yields a discarded value on bad JSON, so the error below
            // can name the file.
            json doc = json::parse(*text, nullptr, false);
            const std::string where = file.filename().string();
            if (doc.is_discarded() || !doc.is_object())
                throw std::runtime_error(where + ": /: not a JSON object");
            if (!doc.contains("content")) continue; // installed with the app
            const json& content = doc["content"];
            if (!content.is_object()) throw std::runtime_error(where + ": /content: expected an object");
            std::string name = doc.value("scene", web::AssetBundle::sceneNameOf(where));
            catalogue::EntryInfo entry;
            entry.scene = name;
            entry.address = content.value("address", name);
            entry.labels = stringList(content, "labels", where);
            entry.dependencies = stringList(content, "dependencies", where);
            // Only the default is lower-cased: scene "Level1" without a bundle gives "level1",
            // while a name given in the file is used exactly as written. Scenes that arrive at the
            // same name share a bundle.
            std::string bundleName = content.value("bundle", "");
            if (bundleName.empty()) {
                bundleName = name;
                std::transform(bundleName.begin(), bundleName.end(), bundleName.begin(),
                               [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            }
            // Checked together with its extension, because this becomes a file name directly under
            // outDir.
            if (!web::isPlainFileName(bundleName + ".bundle"))
                throw std::runtime_error(where + ": /content/bundle: '" + bundleName +
                                         "' is not a plain name");
            entry.bundle = bundleName;
            entry.path = "scenes/" + where;
            // Creates the bundle on first use. Its name is still empty then, which is how a new
            // bundle is told from one an earlier scene has filled.
            auto& b = bundles[bundleName];
            if (b.contents.name.empty()) {
                b.contents.name = bundleName;
                order.push_back(bundleName);
            }
            // The file's own text is packed, not the parsed document written out again, so the
            // scene arrives exactly as it was read.
            b.contents.scenes.emplace_back(entry.path, *text);
            packPrefabs(scenesDir, where, *text, b.contents);
            for (const auto& objectName : stringList(content, "objects", where)) {
                if (!doc.contains("templates") || !doc["templates"].contains(objectName))
                    throw std::runtime_error(where + ": /content/objects: no template '" + objectName + "'");
                // A minimal document of its own: the object's name as the scene, the level's whole
                // assets block, and this one template. The level's other templates are not carried
                // along.
                json object;
                object["scene"] = objectName;
                if (doc.contains("assets")) object["assets"] = doc["assets"];
                object["templates"][objectName] = doc["templates"][objectName];
                // A stand-alone object is read without its level: it has no prefab files to read.
                if (auto used = scene::instancedPrefabs(object.dump(), where); !used || !used->empty())
                    throw std::runtime_error(where + ": /content/objects: '" + objectName +
                                             "' instances prefab files; a stand-alone object may not");
                b.contents.objects.emplace_back(objectName, object.dump(2));
                // Lower-casing turns "BundledObject" into "bundledobject", so names that differ
                // only in case would land on the same file. The check below refuses the second
                // one, even when it comes from another scene or bundle, since singles covers the
                // whole build.
                std::string file = objectName;
                std::transform(file.begin(), file.end(), file.begin(),
                               [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
                if (!web::isPlainFileName(file))
                    throw std::runtime_error(where + ": /content/objects: '" + objectName +
                                             "' is not a plain name");
                if (singles.count(file))
                    throw std::runtime_error(where + ": /content/objects: a second object named '" +
                                             objectName + "'");
                web::BundleContents single;
                single.name = file;
                single.objects.emplace_back(objectName, object.dump(2));
                singles.emplace(file, std::move(single));
            }
            for (const auto& extra : stringList(content, "files", where)) {
                if (!web::isSafeRelativePath(extra))
                    throw std::runtime_error(where + ": /content/files: '" + extra +
                                             "' leaves the scenes folder");
                auto bytes = web::readFile(scenesDir / extra);
                if (!bytes) throw std::runtime_error(where + ": /content/files: " + bytes.error());
                // Stored under the path as listed, such as textures/a.png, without the scenes/
                // prefix that scenes and prefabs get.
                b.contents.files.emplace_back(extra, std::move(bytes).value());
            }
            cat.entries.push_back(std::move(entry));
        }
        fs::create_directories(outDir);
        std::size_t done = 0;
        for (const auto& name : order) {
            // Drawn before the work, so the bar names the bundle in progress. Three bundles show
            // 0/3, 1/3 and 2/3; the call for catalogue.json below shows 3/3 and ends the line.
            progressBar(done, order.size(), name, quiet);
            auto bytes = web::writeBundle(bundles[name].contents);
            if (!bytes) throw std::runtime_error(bytes.error());
            catalogue::BundleInfo info;
            info.name = name;
            info.file = name + ".bundle";
            // Size and hash are taken from the same buffer that is written to disk, so the
            // catalogue describes exactly those bytes.
            info.size = static_cast<std::int64_t>(bytes->size());
            info.sha256 = web::sha256Hex(std::span<const std::uint8_t>(*bytes));
            info.location = std::string(catalogue::kLoadPathPlaceholder) + "/" + info.file;
            if (auto w = web::writeFileAtomic(outDir / info.file, *bytes); !w)
                throw std::runtime_error(w.error());
            cat.bundles.push_back(std::move(info));
            ++done;
        }
        // The extra folders appear only when some scene lists objects. These packages are written
        // without an extension and are not recorded in the catalogue's bundle list.
        if (!singles.empty()) fs::create_directories(outDir / "AssetBundles" / "Android");
        for (const auto& [file, single] : singles) {
            auto bytes = web::writeBundle(single);
            if (!bytes) throw std::runtime_error(bytes.error());
            if (auto w = web::writeFileAtomic(outDir / "AssetBundles" / "Android" / file, *bytes); !w)
                throw std::runtime_error(w.error());
        }
        progressBar(order.size(), order.size(), "catalogue.json", quiet);
        // The written catalogue must pass the same checks the game applies.
        const std::string text = cat.toJson();
        // Checked before writing, so a catalogue that fails to parse does not replace an existing
        // catalogue.json.
        if (auto check = catalogue::parseCatalogue(text, "catalogue.json"); !check)
            throw std::runtime_error(check.error());
        const auto* b = reinterpret_cast<const std::uint8_t*>(text.data());
        // Written last, so by the time a new catalogue appears, the bundles it lists are already
        // in the folder.
        if (auto w = web::writeFileAtomic(outDir / "catalogue.json", {b, text.size()}); !w)
            throw std::runtime_error(w.error());
    } catch (const std::exception& e) {
        // The progress bar may have left its line open, so this keeps the message from being
        // appended to it. The handler also receives JSON type errors, such as a number given for
        // "address", and file system errors.
        if (!quiet) std::fprintf(stderr, "\n");
        std::cerr << "hm-content: " << e.what() << "\n";
        return 1;
    }
    if (!quiet)
        std::cerr << "hm-content: " << cat.entries.size() << " scene(s) in " << cat.bundles.size()
                  << " bundle(s), " << singles.size() << " single-object package(s) -> "
                  << (outDir / "catalogue.json").string() << "\n";
    return 0;
}

// A signal handler is passed nothing but the signal number, so it reaches the server through this
// pointer. It is non-null only while serve() has a bound server.
httplib::Server* runningServer = nullptr;

// Stopping makes listen_after_bind() return, so serve() finishes normally with 0 instead of the
// process being killed.
void onSignal(int) {
    if (runningServer) runningServer->stop();
}

// Blocks until a signal stops the server. The socket options are set before binding because they
// have to be on the socket by then.
int serve(const fs::path& dir, int port) {
    httplib::Server server;
    // cpp-httplib's default also sets SO_REUSEPORT, which lets a second server bind a port the
    // first still holds, and the two then answer requests in turn. SO_REUSEADDR alone lets a
    // restarted server take its port back at once, and refuses a port in use.
    server.set_socket_options([](int sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    if (!server.set_mount_point("/", dir.string())) {
        std::cerr << "hm-content: can't serve " << dir << ": not a folder\n";
        return 1;
    }
    server.set_logger([](const httplib::Request& req, const httplib::Response& res) {
        // A dash stands for a request without a Range header, so partial and full downloads can be
        // told apart in the log.
        const std::string range = req.has_header("Range") ? req.get_header_value("Range") : "-";
        std::printf("%s %s %d range=%s bytes=%zu\n", req.method.c_str(), req.path.c_str(), res.status,
                    range.c_str(), res.body.size());
        std::fflush(stdout);
    });
    // Ends up as the port really in use, or -1. The two bind calls report failure differently, one
    // by number and one by bool, and this brings them to a single check.
    int bound = port;
    if (port == 0)
        bound = server.bind_to_any_port("127.0.0.1");
    else if (!server.bind_to_port("127.0.0.1", port))
        bound = -1;
    if (bound <= 0) {
        std::cerr << "hm-content: can't listen on 127.0.0.1:" << port
                  << (port ? " (another program holds the port?)" : "") << "\n";
        return 1;
    }
    // Printed only once the port is bound. With port 0 this line is where the chosen port can be
    // read, and the flush makes it appear at once even when stdout is a pipe.
    std::printf("serving %s on http://127.0.0.1:%d\n", dir.string().c_str(), bound);
    std::fflush(stdout);
    // Set before the handlers are installed, so a signal arriving right after that finds the
    // server.
    runningServer = &server;
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    server.listen_after_bind();
    // Cleared before server is destroyed on return. The handlers stay installed, and a late signal
    // then finds null and does nothing.
    runningServer = nullptr;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Hollowmere content tool: builds content bundles and serves them"};
    // Exactly one subcommand has to be given, so once parsing succeeds, anything that is not build
    // is serve.
    app.require_subcommand(1);
    std::string scenes, out, dir;
    bool quiet = false;
    int port = 8080;
    auto* b = app.add_subcommand("build", "pack level scenes into bundles and write catalogue.json");
    b->add_option("scenes", scenes, "folder of *.scene.json files")->required();
    b->add_option("out", out, "output folder")->required();
    b->add_flag("--quiet", quiet, "no progress bar");
    auto* s = app.add_subcommand("serve", "serve a content folder on 127.0.0.1");
    s->add_option("dir", dir, "content folder")->required();
    s->add_option("--port", port, "port (0 picks a free one)")->check(CLI::Range(0, 65535));
    // On a parse error or a help request this macro returns from main with the exit code, so the
    // lines below run only with valid arguments.
    CLI11_PARSE(app, argc, argv);
    if (*b) return build(scenes, out, quiet);
    return serve(dir, port);
}
