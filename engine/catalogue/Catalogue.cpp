/*
 * Turns each request into a Job that is advanced once per frame, while the caller keeps a handle
 * to watch. beginFrame() fetches the catalogue if a job waits for it, then step() moves each job
 * on: size and clear jobs finish there, download and load jobs go through stepDownloads(), and
 * loads end in startScene(). Jobs share transfers through downloads_, so a bundle wanted twice is
 * fetched once. Unloads need no catalogue and are settled in endFrame(), when the World no longer
 * finds the scene.
 */
#include "engine/catalogue/Catalogue.hpp"

#include "engine/scene/SceneLoader.hpp"
#include "engine/web/AssetBundle.hpp"
#include "engine/web/Files.hpp"
#include "engine/web/Sha256.hpp"
#include "engine/web/WebService.hpp"

#include <cstdlib>

namespace hm::catalogue {

namespace fs = std::filesystem;

namespace {
enum JobKind { kSize, kClear, kDownload, kLoad, kUnload };

// A variable that is set but empty counts as unset. Without a usable XDG_CACHE_HOME or HOME, the
// cache goes to the system's temporary folder.
fs::path defaultCacheFolder() {
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg)
        return fs::path(xdg) / "hollowmere" / "content";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".cache" / "hollowmere" / "content";
    return fs::temp_directory_path() / "hollowmere-content";
}

// A missing or unreadable file counts as 0 bytes, so callers can subtract the size of a partial
// download without first asking whether there is one.
std::int64_t fileSize(const fs::path& p) {
    std::error_code ec;
    const auto n = fs::file_size(p, ec);
    return ec ? 0 : static_cast<std::int64_t>(n);
}

// Catalogues are small; anything bigger than this is not one.
constexpr std::int64_t kMaxCatalogueBytes = 16ll << 20;
// Share of a scene load's progress that its downloads make up.
constexpr float kDownloadShare = 0.9f;
} // namespace

// Copies of a SceneInstance share one Activation, so the `started` flag set through one copy is
// seen by the others and the scene is loaded once. An instance without an activation, such as a
// default-constructed one, gets a failed operation.
core::AsyncOperation SceneInstance::activateAsync() const {
    if (!activation) {
        core::AsyncOperation op;
        op.complete(core::OperationStatus::Failed, "no scene was loaded");
        return op;
    }
    if (!activation->started) {
        activation->started = true;
        activation->op = activation->world->loadSceneAsync(activation->name, activation->mode);
    }
    return activation->op;
}

// The state of one request. Only the handle that matches `kind` is created; the others stay
// invalid, and setProgress() and complete() rely on that split.
struct Catalogue::Job {
    int kind = kSize;
    std::string key;
    SizeHandle size;
    ClearHandle clear;
    DownloadHandle download;
    SceneHandle scene;
    UnloadHandle unload;
    core::LoadMode mode = core::LoadMode::Single;
    bool activate = true;
    bool releaseWhenDone = false;
    bool finished = false;
    /// A scene load whose cached bundle failed its check already fetched it once more.
    bool refetched = false;

    enum class Phase { WaitCatalogue, Downloading, Scene, WaitUnload } phase = Phase::WaitCatalogue;
    // Keeps the catalogue this job began with alive. `entry` and each part's `bundle` point into
    // it, so they stay valid when setLoadPath() drops data_ halfway through a download.
    std::shared_ptr<const CatalogueData> data;
    const EntryInfo* entry = nullptr;
    struct Part {
        const BundleInfo* bundle;
        std::shared_ptr<web::Transfer> transfer;
        // Bytes that were already there when this job took up the bundle. They are left out of its
        // total and its progress.
        std::int64_t startBytes;
        // Makes stepDownloads(), which sees a finished part again in each frame until the slowest
        // one is done, clean up old versions just once.
        bool stored = false;
    };
    std::vector<Part> parts;
    std::int64_t total = 0;
    core::AsyncOperation sceneOp;
    std::string unloadName;

    void setProgress(float percent, std::int64_t totalBytes, std::int64_t doneBytes) {
        auto apply = [&](auto& h) {
            if (!h.valid()) return;
            h.state().percent = percent;
            h.state().download.totalBytes = totalBytes;
            h.state().download.downloadedBytes = doneBytes;
        };
        apply(download);
        apply(scene);
    }

    // Marks the job finished before the handle is completed. The job itself stays in jobs_ until
    // the frame function erases it, so a reference held by the caller remains usable.
    void complete(core::OperationStatus status, std::string error) {
        finished = true;
        switch (kind) {
        case kSize:
            size.complete(status, std::move(error));
            break;
        case kClear:
            clear.complete(status, std::move(error));
            break;
        case kDownload:
            download.complete(status, std::move(error));
            if (releaseWhenDone) download.release();
            break;
        case kLoad:
            scene.complete(status, std::move(error));
            break;
        case kUnload:
            unload.complete(status, std::move(error));
            if (releaseWhenDone) unload.release();
            break;
        }
    }
};

Catalogue::Catalogue(core::World& world)
    : world_(world), catalogueLocation_(std::string(kLoadPathPlaceholder) + "/catalogue.json"),
      cacheFolder_(defaultCacheFolder()) {}

Catalogue::~Catalogue() {
    if (catalogueTransfer_) catalogueTransfer_->cancel();
    for (auto& [_, t] : downloads_)
        t->cancel();
}

// Setting the same path again keeps the fetched catalogue. On a real change, jobs that are past
// WaitCatalogue carry on with their own `data`, and running bundle transfers are left alone.
void Catalogue::setLoadPath(std::string url) {
    if (url == loadPath_) return;
    loadPath_ = std::move(url);
    // Every location resolves against the new path: the catalogue itself is fetched again.
    if (catalogueTransfer_) catalogueTransfer_->cancel();
    catalogueTransfer_.reset();
    state_ = CatalogueState::NotLoaded;
    data_.reset();
}

void Catalogue::setCatalogueLocation(std::string location) {
    if (location == catalogueLocation_) return;
    catalogueLocation_ = std::move(location);
    if (catalogueTransfer_) catalogueTransfer_->cancel();
    catalogueTransfer_.reset();
    state_ = CatalogueState::NotLoaded;
    data_.reset();
}

// With the hash in the name, a changed bundle gets a new path, so the old file can't be mistaken
// for it.
fs::path Catalogue::cachedPath(const BundleInfo& b) const {
    return cacheFolder_ / "bundles" / (b.sha256 + "_" + b.file);
}

fs::path Catalogue::partialPath(const BundleInfo& b) const {
    return cacheFolder_ / "partial" / (b.sha256 + "_" + b.file + ".part");
}

// Compares the size only, which is cheap enough for each query. A damaged file of the right length
// passes here and is caught by the hash check in startScene().
bool Catalogue::isCached(const BundleInfo& b) const {
    std::error_code ec;
    const fs::path p = cachedPath(b);
    return fs::is_regular_file(p, ec) && fileSize(p) == b.size;
}

// ---- operations ----------------------------------------------------------------------------

Catalogue::Job& Catalogue::addJob(int kind, std::string key) {
    auto job = std::make_unique<Job>();
    job->kind = kind;
    job->key = std::move(key);
    // A failed fetch is thus retried on the next request, not by itself. Jobs still waiting at
    // that moment wait for the new attempt too.
    if (state_ == CatalogueState::Failed) state_ = CatalogueState::NotLoaded; // try again
    jobs_.push_back(std::move(job));
    // The reference survives later growth of jobs_, because the vector holds pointers and the Job
    // itself doesn't move.
    return *jobs_.back();
}

SizeHandle Catalogue::getDownloadSize(std::string key) {
    Job& job = addJob(kSize, std::move(key));
    job.size = SizeHandle::create();
    return job.size;
}

ClearHandle Catalogue::clearDependencyCache(std::string key) {
    Job& job = addJob(kClear, std::move(key));
    job.clear = ClearHandle::create();
    return job.clear;
}

DownloadHandle Catalogue::downloadDependencies(std::string key, bool releaseWhenDone) {
    Job& job = addJob(kDownload, std::move(key));
    job.download = DownloadHandle::create();
    job.releaseWhenDone = releaseWhenDone;
    return job.download;
}

SceneHandle Catalogue::loadScene(std::string key, core::LoadMode mode, bool activateOnLoad,
                                 int /*priority*/) {
    Job& job = addJob(kLoad, std::move(key));
    job.scene = SceneHandle::create();
    job.mode = mode;
    job.activate = activateOnLoad;
    return job.scene;
}

SceneHandle Catalogue::loadScene(const CatalogueReference& reference, core::LoadMode mode,
                                 bool activateOnLoad, int priority) {
    return loadScene(reference.key(), mode, activateOnLoad, priority);
}

// Does not go through addJob(), as an unload needs no catalogue and shouldn't set off a new fetch
// after a failed one. Requests that can't succeed are completed at once and never enter jobs_.
UnloadHandle Catalogue::unloadScene(const SceneHandle& scene, bool releaseWhenDone) {
    auto job = std::make_unique<Job>();
    job->kind = kUnload;
    job->unload = UnloadHandle::create();
    job->releaseWhenDone = releaseWhenDone;
    UnloadHandle handle = job->unload;
    if (!scene.valid() || scene.status() != core::OperationStatus::Succeeded) {
        job->complete(core::OperationStatus::Failed, "only a scene that finished loading can be unloaded");
        return handle;
    }
    // The name is copied into the job, so endFrame() can look for the scene without the caller's
    // handle.
    job->unloadName = scene.result().name;
    if (!world_.unloadScene(job->unloadName)) {
        job->complete(core::OperationStatus::Failed, "scene '" + job->unloadName + "' is not open");
        return handle;
    }
    job->phase = Job::Phase::WaitUnload;
    jobs_.push_back(std::move(job));
    return handle;
}

// ---- the frame -----------------------------------------------------------------------------

void Catalogue::ensureCatalogue() {
    if (state_ != CatalogueState::NotLoaded) return;
    auto url = resolveLocation(catalogueLocation_, loadPath_);
    // A location that can't be resolved fails without a transfer; the waiting jobs receive this
    // error from step() in the same frame.
    if (!url) {
        state_ = CatalogueState::Failed;
        catalogueError_ = "the content catalogue can't be located: " + url.error();
        return;
    }
    catalogueUrl_ = url.value();
    web::TransferRequest req;
    req.url = catalogueUrl_;
    req.maxMemoryBody = kMaxCatalogueBytes;
    catalogueTransfer_ = world_.service<web::WebService>().transfers().start(std::move(req));
    catalogueStartFrame_ = world_.time().frameCount;
    state_ = CatalogueState::Loading;
}

void Catalogue::pumpCatalogue() {
    // The state is tested first because catalogueTransfer_ is set only while Loading; in other
    // states it may be null.
    if (state_ != CatalogueState::Loading || !catalogueTransfer_->finished()) return;
    // A transfer is first looked at in the frame after the one it started in: a fast one (a
    // local file) would otherwise finish now or next frame depending on thread timing, and the
    // same run would not always give the same frames.
    if (catalogueStartFrame_ == world_.time().frameCount) return;
    // The local pointer takes over the transfer and keeps `body` alive while it is parsed, and the
    // member is empty again whichever way this ends.
    auto t = std::move(catalogueTransfer_);
    if (!t->ok()) {
        state_ = CatalogueState::Failed;
        catalogueError_ = "content catalogue " + catalogueUrl_ + " couldn't be loaded: " + t->error();
        world_.log().warning(catalogueError_);
        return;
    }
    const auto& body = t->body();
    auto parsed = parseCatalogue(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()),
                                 catalogueUrl_);
    if (!parsed) {
        state_ = CatalogueState::Failed;
        catalogueError_ = parsed.error();
        world_.log().error(catalogueError_);
        return;
    }
    data_ = std::make_shared<const CatalogueData>(std::move(parsed).value());
    state_ = CatalogueState::Ready;
}

// The order matters: the catalogue is requested and examined before the jobs are stepped, so they
// see its new state in the same frame. Finished jobs and transfers are removed only after the
// loop.
void Catalogue::beginFrame() {
    if (jobs_.empty() && downloads_.empty()) return;
    bool waiting = false;
    for (const auto& j : jobs_)
        waiting = waiting || j->phase == Job::Phase::WaitCatalogue;
    if (waiting) ensureCatalogue();
    pumpCatalogue();
    // Index loop: a completed callback may start further operations.
    for (std::size_t i = 0; i < jobs_.size(); ++i) {
        // The size is read anew on each turn, so a job added by a callback gets its first step in
        // this same pass.
        Job& job = *jobs_[i];
        if (job.finished || job.phase == Job::Phase::WaitUnload) continue;
        step(job);
    }
    // Erasing inside the loop would shift the indices and skip jobs.
    std::erase_if(jobs_, [](const std::unique_ptr<Job>& j) { return j->finished; });
    for (auto it = downloads_.begin(); it != downloads_.end();) {
        // Jobs hold their own pointer to each transfer, so one that is dropped here can still be
        // read by stepDownloads().
        if (it->second->finished())
            it = downloads_.erase(it);
        else
            ++it;
    }
}

void Catalogue::endFrame() {
    bool any = false;
    for (std::size_t i = 0; i < jobs_.size(); ++i) {
        Job& job = *jobs_[i];
        if (job.finished || job.phase != Job::Phase::WaitUnload) continue;
        // The World closes the scene in its own time; the unload succeeds once the name is no
        // longer found.
        if (!world_.findScene(job.unloadName)) job.complete(core::OperationStatus::Succeeded, {});
        any = true;
    }
    if (any) std::erase_if(jobs_, [](const std::unique_ptr<Job>& j) { return j->finished; });
}

void Catalogue::failJob(Job& job, std::string error) {
    job.complete(core::OperationStatus::Failed, std::move(error));
}

// Advances a job as far as it can go in this frame, possibly through several phases. Returns true
// when the job has been completed, with success or failure, and false when it must be stepped
// again.
bool Catalogue::step(Job& job) {
    if (job.phase == Job::Phase::WaitCatalogue) {
        if (state_ == CatalogueState::NotLoaded || state_ == CatalogueState::Loading) return false;
        if (state_ == CatalogueState::Failed) {
            failJob(job, catalogueError_);
            return true;
        }
        // From here on the job uses this catalogue, even if data_ is replaced.
        job.data = data_;
        std::string bundleKey = job.key;
        if (job.kind == kLoad) {
            // The result of findEntry() comes first; only when it is null is the first entry for
            // the key that has a scene taken. An entry found directly but without a scene fails
            // the load.
            job.entry = job.data->findEntry(job.key);
            if (!job.entry)
                for (const auto* e : job.data->entriesFor(job.key))
                    if (!e->scene.empty()) {
                        job.entry = e;
                        break;
                    }
            if (!job.entry || job.entry->scene.empty()) {
                failJob(job, "the content catalogue has no scene '" + job.key + "'");
                return true;
            }
            // Bundles are looked up by the chosen entry's address, so a key that covers several
            // entries doesn't pull in the bundles of the others.
            bundleKey = job.entry->address;
        }
        auto bundles = job.data->bundlesFor(bundleKey);
        if (!bundles) {
            failJob(job, bundles.error());
            return true;
        }
        if (job.kind == kSize) {
            // A bundle of 1000 bytes with 300 in its partial file adds 700. The lower bound of 0
            // keeps a partial file that is larger than the bundle from reducing the sum for the
            // others.
            std::int64_t missing = 0;
            for (const auto* b : *bundles)
                if (!isCached(*b)) missing += std::max<std::int64_t>(0, b->size - fileSize(partialPath(*b)));
            job.size.state().result = missing;
            job.complete(core::OperationStatus::Succeeded, {});
            return true;
        }
        if (job.kind == kClear) {
            bool all = true;
            for (const auto* b : *bundles) {
                // downloads_ is keyed by the cached file's name, so the same expression finds a
                // transfer here and in the download branch below.
                if (downloads_.count(cachedPath(*b).filename().string())) {
                    all = false; // being written right now; it stays
                    continue;
                }
                std::error_code ec;
                fs::remove(cachedPath(*b), ec);
                // Removing a file that doesn't exist is no error, so a bundle that was never
                // cached doesn't turn the result false.
                all = all && !ec;
                fs::remove(partialPath(*b), ec);
            }
            job.clear.state().result = all;
            job.complete(core::OperationStatus::Succeeded, {});
            return true;
        }
        // Download (and load): join or start the transfer of every bundle not cached yet.
        auto& pool = world_.service<web::WebService>().transfers();
        for (const auto* b : *bundles) {
            if (isCached(*b)) continue;
            const std::string id = cachedPath(*b).filename().string();
            Job::Part part{b, nullptr, 0};
            auto running = downloads_.find(id);
            // Another job is already fetching this bundle, so its transfer is shared; two writers
            // on one partial file would collide. Counting starts at what has arrived by now: with
            // 400 of 1000 bytes received, this job's total grows by 600.
            if (running != downloads_.end() && !running->second->finished()) {
                part.transfer = running->second;
                part.startBytes = std::min(part.transfer->received(), b->size);
            } else {
                auto location = resolveLocation(b->location, loadPath_);
                if (!location) {
                    // Transfers begun for earlier bundles stay in downloads_ and run on, though
                    // this job has failed.
                    failJob(job, location.error());
                    return true;
                }
                // Read before the transfer starts, because from then on a worker thread may be
                // adding to the file.
                part.startBytes = std::min(fileSize(partialPath(*b)), b->size);
                web::TransferRequest req;
                req.url = location.value();
                req.partialFile = partialPath(*b);
                req.finalFile = cachedPath(*b);
                req.resume = true;
                req.expectedSize = b->size;
                req.expectedSha256 = b->sha256;
                // The cap is fixed when a transfer starts; changing the setting later affects new
                // transfers only, and a job that joins one gets the cap it already has.
                req.maxBytesPerSecond = maxBytesPerSecond_;
                // The store is re-checked before every read (see the header), so the rename
                // needn't wait for the disk.
                req.syncBeforeCommit = false;
                part.transfer = pool.start(std::move(req));
                downloads_[id] = part.transfer;
            }
            job.total += b->size - part.startBytes;
            job.parts.push_back(std::move(part));
        }
        // With each bundle cached, `parts` is empty and control runs on into stepDownloads() in
        // this frame; a load can then reach startScene() without waiting.
        job.phase = Job::Phase::Downloading;
        job.setProgress(0.0f, job.total, 0);
        // Transfers started now are first read next frame (see pumpCatalogue).
        if (!job.parts.empty()) return false;
    }
    if (job.phase == Job::Phase::Downloading) return stepDownloads(job);
    if (job.phase == Job::Phase::Scene) {
        // The scene's own progress fills the last tenth: at 0.5 the load stands at 0.9 + 0.1 * 0.5
        // = 0.95. The byte counts are passed back unchanged.
        job.setProgress(kDownloadShare + (1.0f - kDownloadShare) * job.sceneOp.progress(), job.total,
                        job.scene.state().download.downloadedBytes);
        if (!job.sceneOp.isDone()) return false;
        if (job.sceneOp.status() == core::OperationStatus::Succeeded)
            job.complete(core::OperationStatus::Succeeded, {});
        else
            failJob(job, job.sceneOp.error());
        return true;
    }
    return false;
}

// Waits for each part to finish even when one has failed. The error can then name each failed
// bundle, and the ones that did arrive stay in the cache for the next attempt.
bool Catalogue::stepDownloads(Job& job) {
    bool all = true;
    std::int64_t arrived = 0;
    std::string errors;
    for (auto& part : job.parts) {
        const std::int64_t wanted = part.bundle->size - part.startBytes;
        const web::Transfer& t = *part.transfer;
        if (!t.finished()) {
            all = false;
            // received() includes the bytes a resumed transfer began with, hence the subtraction.
            // The clamp keeps the count from going below zero if the transfer has fewer bytes than
            // at the start, or above what was wanted.
            arrived += std::clamp<std::int64_t>(t.received() - part.startBytes, 0, wanted);
        } else if (t.ok()) {
            arrived += wanted;
            if (!part.stored) storeFinished(*part.bundle);
            part.stored = true;
        } else {
            if (!errors.empty()) errors += "; ";
            errors += "bundle " + part.bundle->file + ": " + t.error();
        }
    }
    // With 700 bytes to fetch and 350 arrived the fraction is 0.5; a download shows that as it is,
    // a load shows 0.9 * 0.5 = 0.45. A total of 0 counts as complete, which also avoids dividing
    // by zero.
    const float fraction =
        job.total > 0 ? static_cast<float>(static_cast<double>(arrived) / job.total) : 1.0f;
    const float share = job.kind == kLoad ? kDownloadShare : 1.0f;
    job.setProgress(share * (all ? 1.0f : fraction), job.total, arrived);
    if (!all) return false;
    if (!errors.empty()) {
        world_.log().warning("content download failed: " + errors);
        failJob(job, errors);
        return true;
    }
    if (job.kind == kDownload) {
        job.complete(core::OperationStatus::Succeeded, {});
        return true;
    }
    job.phase = Job::Phase::Scene;
    return startScene(job);
}

void Catalogue::storeFinished(const BundleInfo& bundle) {
    // Older versions of the same file are dead weight once the new one is in.
    std::error_code ec;
    const std::string suffix = "_" + bundle.file;
    const fs::path keep = cachedPath(bundle);
    for (const auto& f : fs::directory_iterator(keep.parent_path(), ec)) {
        const std::string name = f.path().filename().string();
        // The length test protects other bundles whose names merely end alike. For "a.bundle" a
        // match has 64 + 9 = 73 characters, while the cached "x_a.bundle" also ends in "_a.bundle"
        // but has 75.
        if (f.path() != keep && name.size() == 64 + suffix.size() && name.ends_with(suffix))
            fs::remove(f.path(), ec);
    }
}

// Reads the entry's bundle from the cache, checks it, registers its scene document and then opens
// the scene or leaves that to activateAsync(). Returns as step() does.
bool Catalogue::startScene(Job& job) {
    const BundleInfo* bundle = job.data->findBundle(job.entry->bundle);
    const fs::path file = cachedPath(*bundle);
    // The bytes that are hashed are the same ones the bundle is built from, so a change on disk
    // after the read can't slip in between.
    auto bytes = web::readFile(file);
    if (!bytes) {
        failJob(job, bytes.error());
        return true;
    }
    if (web::sha256Hex(*bytes) != bundle->sha256) {
        // Torn by a power loss (the store doesn't fsync) or damaged since: fetch it again, once.
        std::error_code ec;
        fs::remove(file, ec);
        world_.log().warning("content cache: bundle " + bundle->file + " was damaged; downloading it again");
        // The damaged file is already gone at this point, so even after this second failure a
        // later request downloads it afresh.
        if (job.refetched) {
            failJob(job, "cached bundle " + bundle->file + " was damaged again right after its download");
            return true;
        }
        job.refetched = true;
        // The job starts over at the next step(), where the removed file no longer counts as
        // cached. `total` must return to 0 because step() adds to it, and `refetched` must survive
        // so that the retry happens only once.
        job.parts.clear();
        job.total = 0;
        job.phase = Job::Phase::WaitCatalogue;
        return false;
    }
    auto ab = web::AssetBundle::fromBytes(
        {reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()}, bundle->file);
    if (!ab) {
        failJob(job, ab.error());
        return true;
    }
    const std::string* doc = ab.value()->sceneDocument(job.entry->path);
    if (!doc) {
        failJob(job, bundle->file + ": no scene document '" + job.entry->path + "'");
        return true;
    }
    // The document has to be registered before the scene is loaded, since loadSceneAsync() is
    // given only the scene's name.
    if (auto added = addSceneDocument(*job.entry, *doc, bundle->file + ":" + job.entry->path,
                                      ab.value()->prefabsFor(job.entry->path));
        !added) {
        failJob(job, added.error());
        return true;
    }
    auto activation = std::make_shared<SceneInstance::Activation>();
    activation->world = &world_;
    activation->name = job.entry->scene;
    activation->mode = job.mode;
    // The result is stored before the handle completes, so whoever reacts to the completion can
    // already use it.
    job.scene.state().result = SceneInstance{job.entry->scene, activation};
    // Without activation the load ends here, and the scene stays closed until activateAsync() is
    // called on the result.
    if (!job.activate) {
        job.complete(core::OperationStatus::Succeeded, {});
        return true;
    }
    // Recording the operation as started makes a later activateAsync() return this one instead of
    // loading the scene a second time.
    activation->started = true;
    activation->op = world_.loadSceneAsync(job.entry->scene, job.mode);
    job.sceneOp = activation->op;
    // The job is in the Scene phase now; step() follows sceneOp in later frames and completes the
    // handle with its outcome.
    return false;
}

core::Result<void> Catalogue::addSceneDocument(const EntryInfo& entry, std::string json,
                                               const std::string& label, scene::PrefabReader prefabs) {
    // An installed sink takes the place of the World's factory entirely, and its error becomes the
    // job's error.
    if (sink_) return sink_(entry.scene, std::move(json), label, std::move(prefabs));
    // Gives null both when the World has no factory and when it has one of another type; the same
    // message covers both.
    auto* factory = dynamic_cast<scene::JsonSceneFactory*>(world_.sceneFactory());
    if (!factory)
        return core::fail("no scene factory takes content scenes (install a scene::JsonSceneFactory)");
    factory->addDocument(entry.scene, std::move(json), label, std::move(prefabs));
    return {};
}

} // namespace hm::catalogue
