#pragma once
// catalogue: the remote content catalogue. Level scenes and their assets live on a content
// server as bundles listed in catalogue.json; this service fetches the catalogue, tells how
// much of a key is not on the device yet, downloads bundles into a cache folder of verified
// files, and loads scenes out of them through the World.
//
// The catalogue is fetched from catalogueLocation() (by default
// "{NetworkSettings.AddressablesLoadPath}/catalogue.json") on the first operation after the load
// path is set, and again after the load path changes or a fetch failed. Every location resolves
// against loadPath() at the moment it is resolved.
//
// The cache: <cache>/bundles/<sha256>_<file> holds verified bundles only (downloaded to
// <cache>/partial/, checked against the catalogue's SHA-256 and renamed); an interrupted
// download leaves its part in partial/ and resumes with a range request. Names from the
// catalogue are plain file names, so nothing is ever written outside the cache folder.
//
// The store does not fsync. A running game only ever sees complete, verified files under the
// final names (the rename is atomic); what a power loss can leave behind is a stored file that is
// short or holds blocks that never reached the disk. Such a file is never used: a file whose size
// differs from the catalogue's counts as missing (size queries, downloads), and a scene load
// checks its bundle's SHA-256 again on every read, and on a mismatch drops the file and downloads
// it once more before loading. Waiting for the disk on every bundle would roughly halve download
// throughput for a guarantee this check already gives.
//
// Downloads run on the web service's worker threads; every handle changes and every callback
// runs on the main thread, at the start of a frame (or at its end, for unloads).

#include "engine/catalogue/CatalogueData.hpp"
#include "engine/catalogue/CatalogueReference.hpp"
#include "engine/catalogue/Handle.hpp"
#include "engine/core/AsyncOperation.hpp"
#include "engine/core/Service.hpp"
#include "engine/core/World.hpp"
#include "engine/scene/SceneLoader.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace hm::web {
class Transfer;
}

namespace hm::catalogue {

/// The result of a scene load: the scene's name, and its activation when it was loaded with
/// activate-on-load false.
struct SceneInstance {
    struct Activation {
        core::World* world = nullptr;
        std::string name;
        core::LoadMode mode = core::LoadMode::Single;
        bool started = false;
        core::AsyncOperation op;
    };
    /// The loaded scene's name.
    std::string name;
    /// The open scene of that name, or null (not activated yet, or unloaded since).
    core::Scene* scene() const { return activation ? activation->world->findScene(name) : nullptr; }
    /// Opens a scene loaded with activate-on-load false (once; later calls return the same
    /// operation). For a scene that is already active, a completed operation.
    core::AsyncOperation activateAsync() const;
    std::shared_ptr<Activation> activation;
};

using SizeHandle = Handle<std::int64_t>;
using DownloadHandle = Handle<std::monostate>;
using ClearHandle = Handle<bool>;
using SceneHandle = Handle<SceneInstance>;
using UnloadHandle = Handle<std::monostate>;

class Catalogue : public core::Service {
public:
    static constexpr int kPhaseOrder = core::service_order::kCatalogue;
    /// Hands a scene document from a bundle, with the reader of the prefab files it carries, to
    /// whatever builds scenes by name. The default uses the World's scene factory when it is a
    /// scene::JsonSceneFactory.
    using SceneDocumentSink = std::function<core::Result<void>(
        const std::string& name, std::string json, const std::string& label, scene::PrefabReader prefabs)>;

    explicit Catalogue(core::World& world);
    ~Catalogue() override;

    // ---- settings ----------------------------------------------------------------------
    /// The base URL that "{NetworkSettings.AddressablesLoadPath}" stands for (http://, https://
    /// or file://). Set it before the first operation.
    void setLoadPath(std::string url);
    const std::string& loadPath() const { return loadPath_; }
    /// Where catalogue.json is fetched from; may contain the placeholder.
    void setCatalogueLocation(std::string location);
    const std::string& catalogueLocation() const { return catalogueLocation_; }
    /// The cache folder. Default: $XDG_CACHE_HOME (or ~/.cache)/hollowmere/content.
    void setCacheFolder(std::filesystem::path folder) { cacheFolder_ = std::move(folder); }
    const std::filesystem::path& cacheFolder() const { return cacheFolder_; }
    /// Receive speed cap per bundle download, bytes/s; 0 = none. [Limit: >= 0]
    void setMaxBytesPerSecond(std::int64_t bytesPerSecond) { maxBytesPerSecond_ = bytesPerSecond; }
    void setSceneDocumentSink(SceneDocumentSink sink) { sink_ = std::move(sink); }

    // ---- operations --------------------------------------------------------------------
    /// Bytes of the key's bundles not yet in the cache (0 when all are there).
    SizeHandle getDownloadSize(std::string key);
    /// Removes the key's bundles (and their partial downloads) from the cache. Result: true
    /// when everything was removed.
    ClearHandle clearDependencyCache(std::string key);
    /// Downloads every bundle the key needs into the cache. With `releaseWhenDone` the
    /// catalogue forgets the handle once it has finished.
    DownloadHandle downloadDependencies(std::string key, bool releaseWhenDone = false);
    /// Downloads what the scene at `key` needs and loads it (Single replaces every open scene).
    /// With `activateOnLoad` false the scene opens only on result().activateAsync().
    /// `priority` is accepted for callers that pass one; loads run in request order.
    SceneHandle loadScene(std::string key, core::LoadMode mode = core::LoadMode::Single,
                          bool activateOnLoad = true, int priority = 100);
    SceneHandle loadScene(const CatalogueReference& reference, core::LoadMode mode = core::LoadMode::Single,
                          bool activateOnLoad = true, int priority = 100);
    /// Closes a scene loaded through loadScene (at the end of the frame).
    UnloadHandle unloadScene(const SceneHandle& scene, bool releaseWhenDone = true);

    // ---- state -------------------------------------------------------------------------
    /// The catalogue once fetched; null before (or after a failed fetch).
    const CatalogueData* data() const { return data_.get(); }
    /// The verified file of a bundle in the cache (whether or not it is there).
    std::filesystem::path cachedPath(const BundleInfo& bundle) const;
    std::filesystem::path partialPath(const BundleInfo& bundle) const;
    bool isCached(const BundleInfo& bundle) const;
    /// Operations not finished yet.
    std::size_t runningOperations() const { return jobs_.size(); }

    void beginFrame() override;
    void endFrame() override;

private:
    struct Job;
    enum class CatalogueState { NotLoaded, Loading, Ready, Failed };

    Job& addJob(int kind, std::string key);
    void ensureCatalogue();
    void pumpCatalogue();
    bool step(Job& job);
    bool stepDownloads(Job& job);
    bool startScene(Job& job);
    void storeFinished(const BundleInfo& bundle);
    void failJob(Job& job, std::string error);
    core::Result<void> addSceneDocument(const EntryInfo& entry, std::string json, const std::string& label,
                                        scene::PrefabReader prefabs);

    core::World& world_;
    std::string loadPath_;
    std::string catalogueLocation_;
    std::filesystem::path cacheFolder_;
    std::int64_t maxBytesPerSecond_ = 0;
    SceneDocumentSink sink_;

    CatalogueState state_ = CatalogueState::NotLoaded;
    std::string catalogueError_;
    std::string catalogueUrl_;
    std::shared_ptr<web::Transfer> catalogueTransfer_;
    std::uint64_t catalogueStartFrame_ = 0;
    std::shared_ptr<const CatalogueData> data_;

    std::vector<std::unique_ptr<Job>> jobs_;
    std::map<std::string, std::shared_ptr<web::Transfer>> downloads_; // by cached file name
};

} // namespace hm::catalogue
