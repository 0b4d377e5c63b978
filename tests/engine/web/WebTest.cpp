/*
 * Tests the web layer from small helpers up to full downloads: file names and digests, then
 * bundles opened from memory, then WebRequest against a real server process, and last a pooled
 * transfer against a socket server run on a thread here. bundleBytes makes well-formed bundles
 * through writeBundle, while rawArchive packs whatever members it is given. Most WebRequest tests
 * go through fetch, which steps the world until the request is done. The cache test counts
 * requests in the server's log to tell a disk hit from a download.
 */
#include "engine/core/World.hpp"
#include "engine/scene/SceneLoader.hpp"
#include "engine/web/AssetBundle.hpp"
#include "engine/web/Files.hpp"
#include "engine/web/Sha256.hpp"
#include "engine/web/Transfer.hpp"
#include "engine/web/WebRequest.hpp"
#include "engine/web/WebService.hpp"
#include "tests/engine/web/TestServers.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace hm::web {
namespace {

using namespace hm::test;

// Compared with the text read back from the bundle, so a scene must come through packing and
// unpacking unchanged.
const char* kLevelScene = R"({"scene": "Level1", "objects": [{"name": "Marker"}]})";
const char* kObjectDoc =
    R"({"templates": {"BundledObject": {"name": "BundledObject", "position": [1, 2, 3]}}})";

// Builds a bundle with two scenes and one object; the scene order matters to the tests that read
// scenePaths. A non-empty padding adds one more file, which is how a test makes the bundle large.
std::string bundleBytes(const std::string& name = "level1", std::string padding = {}) {
    BundleContents c;
    c.name = name;
    c.scenes = {{"scenes/Level1.scene.json", kLevelScene},
                {"scenes/Extra.scene.json", R"({"scene": "Extra"})"}};
    c.objects = {{"BundledObject", kObjectDoc}};
    if (!padding.empty()) c.files = {{"data/padding.bin", std::move(padding)}};
    auto bytes = writeBundle(c);
    EXPECT_TRUE(bytes.ok()) << (bytes.ok() ? "" : bytes.error());
    return std::string(bytes->begin(), bytes->end());
}

TEST(FileNames, OnlyPlainNamesStayInsideTheirFolder) {
    struct Case {
        std::string name;
        bool plain;
    };
    // The name with a NUL is given its length of 3, as the literal alone would end at "a" and look
    // harmless. The 201 letters contain no bad character, so length is the reason for refusing
    // them.
    const std::vector<Case> cases = {
        {"level1.bundle", true},
        {"a-b_c.1", true},
        {"", false},
        {".", false},
        {"..", false},
        {"../x", false},
        {"a/b", false},
        {"a\\b", false},
        {"/etc", false},
        {std::string("a\0b", 3), false},
        {"x..y", false},
        {std::string(201, 'a'), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isPlainFileName(c.name), c.plain) << c.name;
    EXPECT_TRUE(isSafeRelativePath("scenes/Level1.scene.json"));
    // Refused by form and not by where they lead: "a/../b" would stay inside the folder but is
    // still turned down.
    for (const char* bad : {"/abs/x", "a//b", "a/../b", "a/", "./a"})
        EXPECT_FALSE(isSafeRelativePath(bad)) << bad;
}

TEST(Sha256, HexDigestsOfKnownInputs) {
    EXPECT_EQ(sha256Hex(std::string_view("")),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256Hex(std::string_view("abc")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // The same digest in capitals is refused, so a digest that passes can be compared as plain
    // text with sha256Hex's lowercase output.
    EXPECT_FALSE(isSha256Hex("BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"));
}

TEST(AssetBundle, KeepsScenesInOrderAndServesObjects) {
    const std::string bytes = bundleBytes();
    auto b = AssetBundle::fromBytes({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()},
                                    "t.bundle");
    ASSERT_TRUE(b.ok()) << b.error();
    auto bundle = b.value();
    EXPECT_EQ(bundle->name(), "level1");
    EXPECT_EQ(bundle->scenePaths(),
              (std::vector<std::string>{"scenes/Level1.scene.json", "scenes/Extra.scene.json"}));
    // A scene can be asked for by its short name, as here, or by its full path, as on the next
    // line.
    ASSERT_NE(bundle->sceneDocument("Level1"), nullptr);
    EXPECT_EQ(*bundle->sceneDocument("scenes/Level1.scene.json"), kLevelScene);

    core::World world;
    auto t = bundle->loadObject(world, "BundledObject");
    ASSERT_TRUE(t.ok()) << t.error();
    auto tmpl = t.value();
    EXPECT_FALSE(bundle->loadObject(world, "Nope").ok());

    // Unloading the bundle but keeping loaded objects leaves the template spawnable.
    bundle->unload(false);
    EXPECT_TRUE(bundle->scenePaths().empty());
    ASSERT_TRUE(tmpl->root);
    world.openScene(std::make_unique<core::Scene>("Main"));
    // Spawned after the unload, so the template must not depend on anything the bundle has let go
    // of.
    core::SceneObject& copy = *world.spawn(*tmpl, {1, 2, 3}, glm::quat(1, 0, 0, 0));
    EXPECT_EQ(copy.name(), "BundledObject");
}

TEST(AssetBundle, UnloadWithObjectsEmptiesTheTemplatesButNotTheSpawnedCopies) {
    const std::string bytes = bundleBytes();
    auto bundle =
        AssetBundle::fromBytes({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, "t")
            .value();
    core::World world;
    world.openScene(std::make_unique<core::Scene>("Main"));
    auto tmpl = bundle->loadObject(world, "BundledObject").value();
    core::SceneObject& copy = *world.spawn(*tmpl, {0, 0, 0}, glm::quat(1, 0, 0, 0));
    // Watches the spawned copy, so the last check can tell whether it still exists without
    // touching a dangling reference.
    core::Ref<core::SceneObject> ref(copy);
    bundle->unload(true);
    EXPECT_FALSE(tmpl->root);
    // Gives the world a frame in which a copy wrongly destroyed along with its template would
    // disappear.
    world.step(1.0f / 60);
    EXPECT_TRUE(ref);
}

TEST(AssetBundle, SceneNameIsTheFileNameWithoutExtension) {
    // ".scene.json" comes off as one piece, while for other names just the last extension goes:
    // "a/b.c.d" keeps "b.c". Folders are dropped, and a name without either stays as it is.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"scenes/Level1.scene.json", "Level1"},
        {"Assets/Scenes/Production/Scene1.unity", "Scene1"},
        {"Plain", "Plain"},
        {"a/b.c.d", "b.c"}};
    for (const auto& [path, name] : cases)
        EXPECT_EQ(AssetBundle::sceneNameOf(path), name) << path;
}

// A tar.zst written by hand, so members can be as hostile as a server might send.
std::string rawArchive(const std::vector<std::pair<std::string, std::string>>& members) {
    archive* a = archive_write_new();
    // libarchive wants the format and filter chosen before the archive is opened.
    archive_write_set_format_pax_restricted(a);
    archive_write_add_filter_zstd(a);
    // A fixed 1 MiB buffer: the compressed archive has to fit, which the few short members used
    // here easily do.
    std::vector<char> out(1 << 20);
    size_t used = 0;
    archive_write_open_memory(a, out.data(), out.size(), &used);
    for (const auto& [name, data] : members) {
        archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, name.c_str());
        // The tar header comes before the data and records its length, so the size must be set
        // before the header is written.
        archive_entry_set_size(e, static_cast<la_int64_t>(data.size()));
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_perm(e, 0644);
        archive_write_header(a, e);
        archive_write_data(a, data.data(), data.size());
        archive_entry_free(e);
    }
    // Closing writes the end of the archive and flushes the compressor, so used is final only
    // after this call.
    archive_write_close(a);
    archive_write_free(a);
    return std::string(out.data(), used);
}

TEST(AssetBundle, RejectsDamagedAndHostileBundles) {
    const std::string manifest = R"({"format": 1, "scenes": ["scenes/A.scene.json"]})";
    std::string flipped = bundleBytes();
    // XOR with a non-zero value is sure to change the byte, and the middle of the file lies away
    // from the leading format bytes.
    flipped[flipped.size() / 2] ^= 0x5a;
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    // Every case names the reason it expects, so none can pass by failing for another cause. The
    // escaping and absolute cases also lack the scene their manifest lists, yet the bad path is
    // what must be reported.
    const std::vector<Case> cases = {
        {"not an archive", "hello world", "not a valid asset bundle"},
        {"flipped byte", flipped, "not a valid asset bundle"},
        {"no manifest", rawArchive({{"scenes/A.scene.json", "{}"}}), "no bundle.json"},
        {"escaping member", rawArchive({{"bundle.json", manifest}, {"../evil.json", "{}"}}),
         "leaves the bundle"},
        {"absolute member", rawArchive({{"bundle.json", manifest}, {"/tmp/evil.json", "{}"}}),
         "leaves the bundle"},
        {"missing scene", rawArchive({{"bundle.json", manifest}}), "is missing"},
        {"bad format", rawArchive({{"bundle.json", R"({"format": 2})"}}), "format must be 1"},
    };
    for (const auto& c : cases) {
        auto b = AssetBundle::fromBytes(
            {reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size()}, "x.bundle");
        ASSERT_FALSE(b.ok()) << c.what;
        // The label given to fromBytes has to appear in the message, so a reader can tell which
        // bundle was refused.
        EXPECT_NE(b.error().find("x.bundle"), std::string::npos) << c.what << ": " << b.error();
        EXPECT_NE(b.error().find(c.reason), std::string::npos) << c.what << ": " << b.error();
    }
    // The writer applies the path rule too, so a bundle with such a scene cannot be produced
    // through writeBundle.
    BundleContents unsafe;
    unsafe.scenes = {{"../up.scene.json", "{}"}};
    EXPECT_FALSE(writeBundle(unsafe).ok());
}

class WebRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The files are in place before the server starts, and the bundle cache goes into the temp
        // folder, so runs do not see each other's cached copies.
        writeAll(root / "hello.txt", "hello from the content server");
        writeAll(root / "level1.bundle", bundleBytes());
        writeAll(root / "notabundle.bundle", "plain text");
        world.service<WebService>().setBundleCacheFolder(dir / "cache");
        server = std::make_unique<HmServe>(root, dir / "serve");
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
        // server that did not start.
        ASSERT_TRUE(server->ready()) << server->log();
    }
    // Sends the request and steps the fixture's world until it is done. A timeout is recorded as a
    // failure but does not end the test, so the caller may then get an unfinished request.
    WebRequest fetch(WebRequest r) {
        auto op = r.send();
        EXPECT_TRUE(pumpUntil(world, [&] { return op.isDone(); }));
        return r;
    }
    // Counts the GET lines for one path in the server's output. The space after the path stops a
    // longer path with the same start from matching, and ++at moves the search past the last hit.
    int requestsFor(const std::string& path) const {
        const std::string log = server->log();
        int n = 0;
        for (std::size_t at = 0; (at = log.find("GET " + path + " ", at)) != std::string::npos; ++at)
            ++n;
        return n;
    }

    // Declared first because root is derived from it, and so destroyed last, after the server has
    // been killed and the world is gone.
    TempDir dir;
    fs::path root = dir / "root";
    core::World world;
    std::unique_ptr<HmServe> server;
};

TEST_F(WebRequestTest, PlainGetAndItsFailures) {
    struct Case {
        std::string url;
        bool network, http;
        long code;
        std::string error;
    };
    // An answer with status 404 is an HTTP error and keeps its code; a refused connection or an
    // unsupported scheme is a network error with code 0. freePort supplies a port with no
    // listener, and "onnect" matches with either a capital or a small c.
    const std::vector<Case> cases = {
        {server->url() + "/hello.txt", false, false, 200, ""},
        {server->url() + "/missing.txt", false, true, 404, "HTTP/1.1 404 Not Found"},
        {"http://127.0.0.1:" + std::to_string(freePort()) + "/x", true, false, 0, "onnect"},
        {"ftp://127.0.0.1/x", true, false, 0, "unsupported URL"},
    };
    for (const auto& c : cases) {
        WebRequest r = fetch(WebRequest::get(world, c.url));
        EXPECT_TRUE(r.isDone()) << c.url;
        EXPECT_EQ(r.isNetworkError(), c.network) << c.url;
        EXPECT_EQ(r.isHttpError(), c.http) << c.url;
        EXPECT_EQ(r.responseCode(), c.code) << c.url;
        if (c.error.empty()) {
            EXPECT_EQ(r.error(), "");
            EXPECT_EQ(r.text(), "hello from the content server");
            EXPECT_EQ(r.downloadProgress(), 1.0f);
            // "hello from the content server" is 29 characters long, one byte each.
            EXPECT_EQ(r.downloadedBytes(), 29);
        } else {
            EXPECT_NE(r.error().find(c.error), std::string::npos) << c.url << ": " << r.error();
        }
    }
}

TEST_F(WebRequestTest, PlainRequestOfABundleGivesTheBundleOrNothing) {
    WebRequest ok = fetch(WebRequest::get(world, server->url() + "/level1.bundle"));
    // A plain get was sent, not getAssetBundle, so the bundle is recognised from the downloaded
    // body; the text file below gives null in the same way.
    ASSERT_TRUE(ok.assetBundle());
    EXPECT_EQ(ok.assetBundle()->scenePaths().size(), 2u);
    WebRequest text = fetch(WebRequest::get(world, server->url() + "/hello.txt"));
    EXPECT_EQ(text.assetBundle(), nullptr);
}

TEST_F(WebRequestTest, VersionedCacheServesFromDiskUntilTheVersionChanges) {
    auto& web = world.service<WebService>();
    const std::string url = server->url() + "/level1.bundle";
    WebRequest first = fetch(WebRequest::getAssetBundle(world, url, 3));
    ASSERT_EQ(first.error(), "");
    EXPECT_FALSE(first.fromCache());
    EXPECT_TRUE(fs::exists(web.cachedBundlePath(url, 3)));
    // This count is the baseline: it stays at 1 for the disk hit, rises to 2 for version 4 and to
    // 3 after the cache is cleared.
    EXPECT_EQ(requestsFor("/level1.bundle"), 1);

    // Same URL and version, even in a new World: from disk, no request.
    core::World other;
    // The second world shares nothing with the first but this folder, so a hit proves that the
    // cache lives on disk and not in the service's memory.
    other.service<WebService>().setBundleCacheFolder(dir / "cache");
    WebRequest again = WebRequest::getAssetBundle(other, url, 3);
    auto op = again.send();
    // fetch steps the fixture's world, so the request that belongs to other is pumped by hand.
    ASSERT_TRUE(pumpUntil(other, [&] { return op.isDone(); }));
    EXPECT_TRUE(again.fromCache());
    ASSERT_TRUE(again.assetBundle());
    EXPECT_EQ(again.assetBundle()->scenePaths().front(), "scenes/Level1.scene.json");
    EXPECT_EQ(requestsFor("/level1.bundle"), 1);

    // A new version downloads again and replaces the old copy.
    WebRequest v4 = fetch(WebRequest::getAssetBundle(world, url, 4));
    EXPECT_FALSE(v4.fromCache());
    EXPECT_EQ(requestsFor("/level1.bundle"), 2);
    EXPECT_TRUE(fs::exists(web.cachedBundlePath(url, 4)));
    EXPECT_FALSE(fs::exists(web.cachedBundlePath(url, 3)));

    // Clearing the cache makes the next request download.
    EXPECT_TRUE(web.clearBundleCache());
    EXPECT_FALSE(fs::exists(web.cachedBundlePath(url, 4)));
    WebRequest afterClear = fetch(WebRequest::getAssetBundle(world, url, 4));
    EXPECT_FALSE(afterClear.fromCache());
    EXPECT_EQ(requestsFor("/level1.bundle"), 3);
}

TEST_F(WebRequestTest, SomethingThatIsNotABundleIsNeverCached) {
    auto& web = world.service<WebService>();
    const std::string url = server->url() + "/notabundle.bundle";
    WebRequest r = fetch(WebRequest::getAssetBundle(world, url, 1));
    // The server delivered the file without an HTTP error; it is the failed bundle check that
    // turns the result into a network error.
    EXPECT_TRUE(r.isNetworkError());
    EXPECT_NE(r.error().find("not a valid asset bundle"), std::string::npos) << r.error();
    EXPECT_EQ(r.assetBundle(), nullptr);
    EXPECT_FALSE(fs::exists(web.cachedBundlePath(url, 1)));
    // The whole folder must be empty, so a leftover partial download would fail the test as well.
    EXPECT_TRUE(fs::is_empty(web.cachedBundlePath(url, 1).parent_path()));

    WebRequest missing = fetch(WebRequest::getAssetBundle(world, server->url() + "/nope.bundle", 1));
    EXPECT_TRUE(missing.isHttpError());
    EXPECT_FALSE(fs::exists(web.cachedBundlePath(server->url() + "/nope.bundle", 1)));
}

TEST_F(WebRequestTest, ProgressRisesWhileABundleArrives) {
    // Noise does not compress, so the bundle stays at about 600 KiB on the wire.
    writeAll(root / "big.bundle", bundleBytes("big", noise(600 * 1024)));
    auto& web = world.service<WebService>();
    // At 2 MiB per second the 600 KiB take roughly 0.3 s, which spreads the download over many
    // frames and leaves samples between 5 and 95 percent.
    web.setMaxBytesPerSecond(2 * 1024 * 1024);
    WebRequest r = WebRequest::getAssetBundle(world, server->url() + "/big.bundle");
    auto op = r.send();
    std::vector<float> seen;
    ASSERT_TRUE(pumpUntil(world, [&] {
        // The condition doubles as the sampler. pumpUntil may call it twice a frame, so equal
        // neighbours are normal, and is_sorted accepts them while still catching a drop.
        seen.push_back(r.downloadProgress());
        return op.isDone();
    }));
    EXPECT_EQ(r.error(), "");
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](float p) { return p > 0.05f && p < 0.95f; }));
    EXPECT_EQ(seen.back(), 1.0f);
}

// An HTTP server that answers every GET with the whole file and status 200, whatever Range the
// client asked for (as some CDNs and proxies do). Serves one connection at a time.
class RangeIgnoringServer {
public:
    // The socket listens before the thread starts, so a client may connect as soon as the
    // constructor returns and wait in the backlog. The port is read back because the address asked
    // for port 0.
    explicit RangeIgnoringServer(std::string body) : body_(std::move(body)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listener_, 4);
        socklen_t len = sizeof a;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~RangeIgnoringServer() {
        ::shutdown(listener_, SHUT_RDWR); // wakes the accept
        // The thread is joined before the descriptor is closed, so serve cannot call accept on a
        // number the system has already given to something else.
        thread_.join();
        ::close(listener_);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/file.bundle"; }
    /// Every request head received so far.
    std::string requests() {
        // serve appends from its own thread, so the copy is made under the lock.
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    void serve() {
        while (true) {
            const int c = ::accept(listener_, nullptr, nullptr);
            // The destructor's shutdown makes accept fail, and this is how the thread ends.
            if (c < 0) return;
            std::string head;
            char buffer[4096];
            // A request head can arrive in pieces, so reading goes on until the blank line that
            // ends it or until the client hangs up.
            while (head.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = ::recv(c, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                head.append(buffer, static_cast<std::size_t>(n));
            }
            {
                // Recorded before the reply goes out, so once a client has its answer, requests()
                // already holds what it asked for.
                std::lock_guard lock(mutex_);
                requests_ += head;
            }
            // Closing after each reply makes the client open a new connection per request, which
            // fits a loop that serves one at a time.
            const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body_.size()) +
                                      "\r\nConnection: close\r\n\r\n" + body_;
            for (std::size_t done = 0; done < reply.size();) {
                // send may accept just part of the 3 MiB reply, hence the loop. MSG_NOSIGNAL turns
                // a client that hangs up early into an error return instead of a SIGPIPE that
                // would end the test program.
                const ssize_t n = ::send(c, reply.data() + done, reply.size() - done, MSG_NOSIGNAL);
                if (n <= 0) break;
                done += static_cast<std::size_t>(n);
            }
            ::close(c);
        }
    }

    std::string body_;
    int listener_ = -1;
    int port_ = 0;
    std::mutex mutex_;
    std::string requests_;
    // Declared last so that the members serve uses are already initialised when the thread starts.
    std::thread thread_;
};

// A resumed download whose server sends the whole file again: the part already on disk (read back
// into the digest) must be dropped, or the body would be stored twice over or fail its check.
TEST(Transfer, AResumeAnsweredWithTheWholeFileStartsOver) {
    TempDir dir;
    const std::string body = noise(3u << 20, 11);
    RangeIgnoringServer server(body);
    struct Case {
        const char* what;
        std::string partial;
    };
    // The first partial is a true prefix of 1048576 + 12345 = 1060921 bytes. The second is 2097159
    // bytes from another seed, so keeping it could not give the right digest.
    const std::vector<Case> cases = {
        {"a correct first part", body.substr(0, (1u << 20) + 12345)},
        {"a stale first part", noise((2u << 20) + 7, 12)},
    };
    TransferPool pool(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TransferRequest req;
        req.url = server.url();
        req.partialFile = dir / "partial/file.part";
        req.finalFile = dir / "store/file.bundle";
        req.resume = true;
        req.expectedSize = static_cast<std::int64_t>(body.size());
        req.expectedSha256 = sha256Hex(std::string_view(body));
        req.syncBeforeCommit = false;
        // Must be on disk before the start, since this is the part the transfer finds and tries to
        // continue.
        writeAll(req.partialFile, c.partial);
        auto t = pool.start(req);
        ASSERT_TRUE(waitReal([&] { return t->finished(); }, 20s));
        EXPECT_TRUE(t->ok()) << t->error();
        // Resuming was asked for, but the server answered 200 with the whole body, so the transfer
        // must not report itself as resumed.
        EXPECT_FALSE(t->resumed());
        // Counts the body once: the bytes already on disk must not be added to those sent again.
        EXPECT_EQ(t->received(), static_cast<std::int64_t>(body.size()));
        // Compared inside EXPECT_TRUE so that a mismatch does not print two 3 MiB strings.
        EXPECT_TRUE(readAll(req.finalFile) == body);
        EXPECT_FALSE(fs::exists(req.partialFile));
        // Both cases share one target path, so the result is removed to keep the second from
        // finding the first one's file.
        fs::remove(req.finalFile);
    }
    // The client did ask for the missing part only.
    EXPECT_NE(server.requests().find("Range: bytes=" + std::to_string((1u << 20) + 12345) + "-"),
              std::string::npos)
        << server.requests();
}

} // namespace
} // namespace hm::web
