/*
 * Runs one game world: it opens and closes scenes, advances frames, drives behaviours and services
 * through their hooks, and spawns, finds and destroys objects. step() is the spine, taking each
 * frame from loads and starts through physics, updates, routines, animation and rendering to
 * finishFrame(), where queued destruction and scene changes happen. Activated behaviours wait in
 * pending_ and startQueue_; runStarts() calls onStart, and mergePending() then moves them into the
 * serial-sorted pass lists that forEachListed() walks. Most requests made during a frame are only
 * queued, so objects stay allocated while hooks run. Object destruction, component removal and
 * scene closing all end behaviours through tearDown().
 */
#include "engine/core/World.hpp"

#include "engine/core/Reflection.hpp"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <unordered_map>

namespace hm::core {

namespace {
// Counts the object itself plus all its descendants, so an object with two childless children
// gives 3. The spawn budgets are measured in this unit, not in spawn calls.
std::size_t treeSize(const SceneObject& o) {
    std::size_t n = 1;
    for (const auto& c : o.children())
        n += treeSize(*c);
    return n;
}
} // namespace

World::World() : World(Settings{}) {}

// The persistent scene is created directly rather than through openBuilt(), so it is not in
// scenes_ and no sceneOpened call is made for it. Its world_ pointer therefore has to be set by
// hand.
World::World(Settings settings) : settings_(settings), random_(settings.seed) {
    time_.fixedDeltaTime = settings.fixedDeltaTime;
    persistent_ = std::make_unique<Scene>("DontDestroyOnLoad");
    persistent_->world_ = this;
}

// Scenes close here, in the body, because services_ is destroyed only after it: sceneClosing and
// the behaviours' last hooks still find their services. The persistent scene goes last, since
// activeScene() falls back to it once scenes_ is empty.
World::~World() {
    closeAllScenes();
    if (persistent_) closeScene(*persistent_);
    persistent_.reset();
    scenes_.clear();
}

// ---- services --------------------------------------------------------------------------

void World::addService(std::type_index type, int phaseOrder, std::unique_ptr<Service> service) {
    // The index and the phase list hold plain pointers while services_ owns the object. Growing
    // services_ moves only the unique_ptrs, so these pointers stay valid.
    serviceIndex_[type] = service.get();
    const PhaseEntry entry{phaseOrder, type, service.get()};
    auto before = [](const PhaseEntry& a, const PhaseEntry& b) {
        if (a.order != b.order) return a.order < b.order;
        // Equal phase orders are settled by type name, which keeps the run order independent of
        // which service happened to be requested first.
        return std::strcmp(a.type.name(), b.type.name()) < 0;
    };
    phaseOrder_.insert(std::upper_bound(phaseOrder_.begin(), phaseOrder_.end(), entry, before), entry);
    services_.push_back(std::move(service));
}

void World::forEachService(const std::function<void(Service&)>& f) {
    // Index loop: a phase may create another service. One placed before the running service
    // moves it along; find it again so nothing runs twice.
    for (std::size_t i = 0; i < phaseOrder_.size(); ++i) {
        Service* running = phaseOrder_[i].service;
        f(*running);
        // If a service was inserted ahead of the running one, slot i now holds another service;
        // stepping forward until the running one is found keeps it from running again. The
        // newcomer misses this phase if it sorts earlier, and gets it if it sorts later.
        while (phaseOrder_[i].service != running)
            ++i;
    }
}

// ---- the frame -------------------------------------------------------------------------

void World::run(int frames, float dt) {
    for (int i = 0; i < frames; ++i)
        step(dt);
}

// The order of the stages is the contract that behaviours and services rely on. Starts run before
// physics and again before the update, so a behaviour activated by a physics hook gets onStart
// before its first onUpdate.
void World::step(float dt) {
    time_.frameCount += 1;
    // A negative dt counts as zero, so with a non-negative timeScale game time never runs
    // backwards. A timeScale of 0 freezes game time while frames, updates and rendering go on.
    time_.deltaTime = std::max(0.0f, dt) * time_.timeScale;
    time_.time += time_.deltaTime;

    // 1. loads, hand-overs, starts
    completeAsyncLoads();
    forEachService([](Service& s) { s.beginFrame(); });
    runStarts();

    // 2. physics
    physicsAccumulator_ += time_.deltaTime;
    int steps = 0;
    const double fixed = time_.fixedDeltaTime;
    // Whole fixed steps are taken out of the accumulated time and the rest carries over: with a
    // fixed step of 0.02, a 0.05 frame runs two steps and leaves 0.01 for the next. The small
    // tolerance stops rounding from postponing a step that is due. The step cap bounds the work of
    // one slow frame.
    while (physicsAccumulator_ + 1e-9 >= fixed && steps < time_.maxPhysicsStepsPerFrame) {
        physicsAccumulator_ -= fixed;
        ++steps;
        time_.fixedTime += fixed;
        time_.inPhysicsStep = true;
        // Merging before each step, not once per frame, lets a started behaviour that was
        // re-enabled in one step take part in the next.
        mergePending();
        forEachListed(Behaviour::PhysicsStep, [](Behaviour& b) { b.onPhysicsStep(); });
        forEachService([&](Service& s) { s.physicsStep(static_cast<float>(fixed)); });
        time_.inPhysicsStep = false;
    }
    // At the cap, at most one step of backlog is kept. Otherwise a long stall would leave a debt
    // that forces the maximum number of steps on frame after frame.
    if (steps == time_.maxPhysicsStepsPerFrame) physicsAccumulator_ = std::min(physicsAccumulator_, fixed);

    // 3. input
    forEachService([](Service& s) { s.sampleInput(); });

    // 4. per-frame hooks
    runStarts();
    forEachService([&](Service& s) { s.beforeUpdate(time_.deltaTime); });
    // Brings in the behaviours that runStarts() has just started; without this merge they would
    // miss their first onUpdate.
    mergePending();
    forEachListed(Behaviour::Update, [](Behaviour& b) { b.onUpdate(); });

    // 5. routines
    runRoutines();

    // 6. animation
    forEachService([&](Service& s) { s.animate(time_.deltaTime); });

    // 7. late per-frame hooks
    mergePending();
    // A started behaviour re-enabled during the update joins this pass through the merge above. A
    // newly created one waits, because its onStart comes with the next frame's runStarts().
    forEachListed(Behaviour::LateUpdate, [](Behaviour& b) { b.onLateUpdate(); });

    // 8. render
    forEachService([](Service& s) { s.render(); });

    // 9. destruction and scene replacement
    finishFrame();
    // Runs after finishFrame(), so services see the world with this frame's destruction and scene
    // changes already applied.
    forEachService([](Service& s) { s.endFrame(); });
}

namespace {
// Maps a hook flag to its index in passes_ and in the slot array of a behaviour. The mapping must
// agree with the order of kPassHooks, which mergePending() uses to fill the lists; anything other
// than Update or LateUpdate lands in the physics list.
int passIndex(unsigned hook) {
    return hook == Behaviour::Update ? 0 : hook == Behaviour::LateUpdate ? 1 : 2;
}
constexpr unsigned kPassHooks[3] = {Behaviour::Update, Behaviour::LateUpdate, Behaviour::PhysicsStep};
} // namespace

template <class F> void World::forEachListed(unsigned hook, F&& f) {
    // A pass list does not grow during its pass (activations wait in pending_); removals null slots.
    const auto& list = passes_[passIndex(hook)].items;
    // The size is fixed up front because no hook should lengthen the list; each slot is still read
    // afresh, so a behaviour deactivated by an earlier one in the same pass is skipped.
    const std::size_t n = list.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Only started behaviours are merged into the lists, so no start check is needed here.
        if (Behaviour* b = list[i]) f(*b);
    }
}

// The two flags keep a behaviour from entering pending_ twice. The start queue has no such guard:
// toggling a behaviour before its start can queue it repeatedly, and runStarts() drops the extras
// by checking the started flag.
void World::behaviourActivated(Behaviour& b) {
    if (!b.state_.listed && !b.state_.pendingListed) {
        b.state_.pendingListed = true;
        pending_.push_back(&b);
    }
    if (!b.state_.started) startQueue_.emplace_back(&b);
}

// Slots are nulled rather than erased, because a pass may be walking the list and the other
// behaviours' stored slot numbers must stay right. The hole count tells mergePending() to compact
// later.
void World::behaviourDeactivated(Behaviour& b) {
    for (int p = 0; p < 3; ++p) {
        if (b.state_.slot[p] >= 0) {
            passes_[p].items[static_cast<std::size_t>(b.state_.slot[p])] = nullptr;
            b.state_.slot[p] = -1;
            ++passes_[p].holes;
        }
    }
    b.state_.listed = false;
    if (b.state_.pendingListed) {
        // pending_ holds raw pointers, so a deactivated behaviour must leave it before it can be
        // freed. The start queue needs no such clean-up, as it holds Refs that are checked again
        // when used.
        std::erase(pending_, &b);
        b.state_.pendingListed = false;
    }
}

// Compacts the pass lists and merges started behaviours into them by creation serial. With serials
// 3, 8, a hole and 12 listed and 5 pending, the result is 3, 5, 8, 12. It must not run while
// forEachListed() is walking a list, since it moves entries.
void World::mergePending() {
    auto bySerial = [](const Behaviour* a, const Behaviour* b) {
        return a->state_.serial < b->state_.serial;
    };
    // Behaviours that have not started yet stay pending: they take part in no pass before onStart.
    std::vector<Behaviour*> waiting;
    // Unstarted behaviours keep their pendingListed flag when they move to the waiting list, so a
    // later activation does not add them a second time.
    std::erase_if(pending_, [&](Behaviour* b) {
        if (b->state_.started) return false;
        waiting.push_back(b);
        return true;
    });
    if (!pending_.empty()) std::sort(pending_.begin(), pending_.end(), bySerial);
    for (int p = 0; p < 3; ++p) {
        PassList& pass = passes_[p];
        bool touched = false;
        if (pass.holes > 0) {
            std::erase(pass.items, nullptr);
            pass.holes = 0;
            touched = true;
        }
        const auto mid = static_cast<std::ptrdiff_t>(pass.items.size());
        for (Behaviour* b : pending_)
            if (b->hooks_ & kPassHooks[p]) pass.items.push_back(b);
        if (pass.items.size() != static_cast<std::size_t>(mid)) {
            // Both halves are already sorted, the old items by earlier merges and the new ones by
            // the sort above, which is what inplace_merge requires.
            std::inplace_merge(pass.items.begin(), pass.items.begin() + mid, pass.items.end(), bySerial);
            touched = true;
        }
        // Compacting and merging both shift positions, so every stored slot is rewritten; a stale
        // one would make behaviourDeactivated() null some other behaviour.
        if (touched)
            for (std::size_t i = 0; i < pass.items.size(); ++i)
                pass.items[i]->state_.slot[p] = static_cast<std::int32_t>(i);
    }
    // Behaviours with none of the three hooks are marked as listed too, which keeps them from
    // being queued again on each activation.
    for (Behaviour* b : pending_) {
        b->state_.pendingListed = false;
        b->state_.listed = true;
    }
    pending_ = std::move(waiting);
}

// Each round takes the whole queue and sorts it by serial, so onStart follows creation order
// within a round. The limit of 64 rounds ends a chain in which starts keep activating new
// behaviours; what is left stays queued for the next call.
void World::runStarts() {
    // Starts may activate further behaviours; those start in this same pass.
    for (int round = 0; round < 64 && !startQueue_.empty(); ++round) {
        auto queue = std::move(startQueue_);
        startQueue_.clear();
        std::sort(queue.begin(), queue.end(), [](const Ref<Behaviour>& a, const Ref<Behaviour>& b) {
            // Dead references count as serial 0 and sort first, ahead of real serials, which begin
            // at 1. This keeps the comparison consistent without touching a freed behaviour.
            const auto sa = a ? a->state_.serial : 0, sb = b ? b->state_.serial : 0;
            return sa < sb;
        });
        for (auto& ref : queue) {
            Behaviour* b = ref.get();
            // Everything is checked again here because an earlier onStart in the same queue may
            // have disabled or destroyed this behaviour. One that was disabled is queued again
            // when it is next activated.
            if (!b || b->state_.started || !b->state_.activeAndEnabled || b->state_.destroyed) continue;
            // Set before the call, so that a duplicate entry or a nested activation cannot start
            // it twice.
            b->state_.started = true;
            b->onStart();
        }
    }
}

// Expects the behaviour's routines state to exist already. The ownerListed flag keeps one entry
// per behaviour, so its routines are resumed once per frame however many it starts.
void World::routineStarted(Behaviour& b) {
    if (b.state_.routines->ownerListed) return;
    b.state_.routines->ownerListed = true;
    routineOwners_.emplace_back(&b);
}

void World::runRoutines() {
    // Indexing copes with growth: a routine that makes another behaviour an owner appends to the
    // list, and that owner is resumed in this same pass.
    for (std::size_t i = 0; i < routineOwners_.size(); ++i) {
        Behaviour* b = routineOwners_[i].get();
        if (b && !b->state_.destroyed) b->resumeRoutines(*this);
    }
    std::erase_if(routineOwners_, [](const Ref<Behaviour>& r) {
        Behaviour* b = r.get();
        if (!b) return true;
        if (b->hasRoutines()) return false;
        // Clearing the flag as the owner leaves the list lets its next routine register it again;
        // otherwise that routine would never be resumed.
        if (b->state_.routines) b->state_.routines->ownerListed = false;
        return true;
    });
}

// ---- destruction -----------------------------------------------------------------------

void World::destroy(SceneObject& object, float delaySeconds) {
    // The delay is counted in game time, so it stretches with timeScale and stands still while
    // time is frozen. The object is not marked yet, so lookups still find it and an earlier
    // destroy still works.
    if (delaySeconds > 0.0f) {
        delayedDestroy_.push_back({Ref<SceneObject>(object), time_.time + delaySeconds});
        return;
    }
    // The mark keeps an object from being queued twice, and it hides the object from lookups at
    // once although it is freed only at the end of the frame.
    if (object.destroyRequested_) return;
    object.destroyRequested_ = true;
    destroyQueue_.emplace_back(object);
}

void World::destroy(Component& component) {
    if (&component == &component.object().transform()) {
        log_.warning("A Transform cannot be destroyed; destroy its object instead");
        return;
    }
    componentDestroyQueue_.emplace_back(component);
}

namespace {
void collectBehaviours(SceneObject& root, std::vector<Behaviour*>& out) {
    root.forEachInTree([&](SceneObject& o) {
        for (auto* b : o.getComponents<Behaviour>())
            out.push_back(b);
    });
}
} // namespace

void World::tearDown(std::span<Behaviour* const> behaviours) {
    // Routines first, for all of them: a routine must never resume into a behaviour whose
    // onDeactivate or onDestroy has run, nor into one whose neighbour's has. Then every
    // onDeactivate (only for those that were active and enabled), then every onDestroy (only
    // for those that were ever created), each pass in the order given.
    for (Behaviour* b : behaviours)
        b->stopAllRoutines();
    for (Behaviour* b : behaviours) {
        if (b->state_.activeAndEnabled) {
            // Cleared before the hook is called, so code reached from onDeactivate already sees
            // the behaviour as inactive.
            b->state_.activeAndEnabled = false;
            behaviourDeactivated(*b);
            b->onDeactivate();
        }
    }
    for (Behaviour* b : behaviours) {
        b->state_.destroyed = true;
        if (b->state_.created) b->onDestroy();
    }
}

// Ends the whole subtree's behaviours first, while every object in it still exists, then notifies
// the observer, and only then detaches and frees the object. An object with neither parent nor
// scene has no owner to detach it from.
void World::destroyNow(SceneObject& object) {
    std::vector<Behaviour*> behaviours;
    collectBehaviours(object, behaviours);
    tearDown(behaviours);
    if (observer_) observer_->objectDestroyed(object);
    // onDestroy may have moved things around; find the object's owner now.
    std::unique_ptr<SceneObject> owned;
    if (object.parent_)
        owned = object.parent_->detachChild(object);
    else if (object.scene_)
        owned = object.scene_->detachRoot(object);
    owned.reset();
}

// Works in a fixed order: due delayed destroys, components, objects, unloads, then loads. A
// component destroyed from an object's onDestroy has therefore missed its turn and waits for the
// next frame.
void World::finishFrame() {
    for (auto& d : delayedDestroy_)
        if (d.object && time_.time + 1e-6 >= d.at) destroy(*d.object);
    // Also drops entries whose object is already gone or was destroyed by a direct request before
    // its delay ran out.
    std::erase_if(delayedDestroy_,
                  [](const DelayedDestroy& d) { return !d.object || d.object->destroyRequested_; });

    // The index loop also handles components queued by an onDestroy hook on the way. A component
    // queued twice is gone at its second entry and is skipped.
    for (std::size_t i = 0; i < componentDestroyQueue_.size(); ++i) {
        Component* c = componentDestroyQueue_[i].get();
        if (!c) continue;
        SceneObject& owner = c->object();
        if (auto* b = dynamic_cast<Behaviour*>(c)) {
            Behaviour* const one[] = {b};
            tearDown(one);
        }
        std::erase_if(owner.components_, [&](const auto& p) { return p.get() == c; });
    }
    componentDestroyQueue_.clear();

    // onDestroy hooks may ask for more destruction: loop until the queue is empty.
    while (!destroyQueue_.empty()) {
        // The batch is moved out so that hooks append to an empty queue, not to the vector being
        // walked. A child freed along with its parent earlier in the batch reads as null and is
        // skipped.
        auto queue = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (auto& ref : queue)
            if (SceneObject* o = ref.get()) destroyNow(*o);
    }

    for (const auto& name : unloadQueue_)
        if (Scene* s = findScene(name)) closeScene(*s);
    unloadQueue_.clear();

    // Taken out of the member first, so a loadScene() call made while one of these scenes opens
    // waits for the end of the next frame.
    auto loads = std::move(endOfFrameLoads_);
    endOfFrameLoads_.clear();
    for (auto& load : loads) {
        if (!sceneFactory_) {
            log_.error("Scene '" + load.name + "' couldn't be loaded: no scene factory is installed");
            continue;
        }
        auto built = sceneFactory_->build(*this, load.name);
        if (!built) {
            log_.error("Scene '" + load.name + "' couldn't be loaded: " + built.error());
            continue;
        }
        // Reached only after a successful build, so a failed Single load leaves the current scenes
        // open.
        openBuilt(std::move(built).value(), load.mode);
    }
    mergePending();
}

// ---- scenes ----------------------------------------------------------------------------

Scene& World::openScene(std::unique_ptr<Scene> scene) {
    Scene& ref = *scene;
    openBuilt(std::move(scene), LoadMode::Additive);
    return ref;
}

// The scene is registered, then announced to the observer and the services, and only then
// activated. Hooks that run during activation thus find it as the active scene, and their
// parentless spawns land in it.
void World::openBuilt(std::unique_ptr<Scene> scene, LoadMode mode) {
    if (mode == LoadMode::Single) closeAllScenes();
    Scene& ref = *scene;
    ref.world_ = this;
    for (const auto& r : ref.roots_)
        objectEstimate_ += treeSize(*r);
    scenes_.push_back(std::move(scene));
    if (observer_) observer_->sceneOpened(ref);
    forEachService([&](Service& s) { s.sceneOpened(ref); });
    // Activation hooks may add roots to this scene, which would break iterators; the index loop
    // also reaches the new ones.
    for (std::size_t i = 0; i < ref.roots_.size(); ++i)
        ref.roots_[i]->refreshActivation();
}

// Services hear of the closing first, while all objects are still alive and active. The persistent
// scene is only emptied, because the World keeps it for its whole life.
void World::closeScene(Scene& scene) {
    forEachService([&](Service& s) { s.sceneClosing(scene); });
    // Hooks of the whole scene first, then free it.
    std::vector<Behaviour*> behaviours;
    for (auto& r : scene.roots_)
        collectBehaviours(*r, behaviours);
    tearDown(behaviours);
    if (&scene == persistent_.get()) {
        scene.roots_.clear();
        return;
    }
    if (observer_) observer_->sceneClosed(scene);
    auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](const auto& s) { return s.get() == &scene; });
    if (it != scenes_.end()) {
        // Taken out of scenes_ before it is freed, so a lookup made during the freeing cannot
        // return a half-destroyed scene.
        auto owned = std::move(*it);
        scenes_.erase(it);
        owned->world_ = nullptr;
        owned.reset();
    }
    mergePending();
}

void World::closeAllScenes() {
    while (!scenes_.empty())
        closeScene(*scenes_.front());
}

// Opens the scene immediately instead of queuing it, so a Single load closes the other scenes
// during this call. The build comes first: if it fails, nothing has changed.
Result<Scene*> World::loadSceneNow(const std::string& nameOrPath, LoadMode mode) {
    if (!sceneFactory_) return fail("no scene factory is installed");
    auto built = sceneFactory_->build(*this, nameOrPath);
    if (!built) return fail(built.error());
    Scene* s = built->get();
    openBuilt(std::move(built).value(), mode);
    mergePending();
    return s;
}

void World::loadScene(const std::string& nameOrPath, LoadMode mode) {
    endOfFrameLoads_.push_back({nameOrPath, mode, AsyncOperation{}, nullptr});
}

AsyncOperation World::loadSceneAsync(const std::string& nameOrPath, LoadMode mode) {
    AsyncOperation op;
    asyncLoads_.push_back({nameOrPath, mode, op, nullptr});
    return op;
}

// Each load passes through here twice. Requested during frame 5, it is built at the start of frame
// 6 and put back in the queue, then opened at the start of frame 7, when its operation completes.
void World::completeAsyncLoads() {
    if (asyncLoads_.empty()) return;
    auto loads = std::move(asyncLoads_);
    asyncLoads_.clear();
    for (auto& load : loads) {
        if (!load.built) {
            auto built = sceneFactory_
                             ? sceneFactory_->build(*this, load.name)
                             : Result<std::unique_ptr<Scene>>(fail("no scene factory is installed"));
            if (!built) {
                log_.error("Scene '" + load.name + "' couldn't be loaded: " + built.error());
                load.op.complete(OperationStatus::Failed, built.error());
                continue;
            }
            load.built = std::move(built).value();
            load.op.setProgress(0.9f);
            asyncLoads_.push_back(std::move(load));
        } else {
            openBuilt(std::move(load.built), load.mode);
            load.op.complete();
        }
    }
    mergePending();
}

// True means only that the request was accepted. The name is looked up again at the end of the
// frame, and a scene that has closed by then is passed over.
bool World::unloadScene(std::string_view name) {
    if (!findScene(name)) return false;
    unloadQueue_.emplace_back(name);
    return true;
}

std::vector<Scene*> World::openScenes() const {
    std::vector<Scene*> out;
    for (const auto& s : scenes_)
        out.push_back(s.get());
    return out;
}

Scene* World::findScene(std::string_view name) const {
    for (const auto& s : scenes_)
        if (s->name() == name) return s.get();
    return nullptr;
}

Scene& World::persistentScene() {
    return *persistent_;
}

Scene* World::activeScene() const {
    return scenes_.empty() ? persistent_.get() : scenes_.back().get();
}

// ---- objects ---------------------------------------------------------------------------

void World::keepAlive(SceneObject& object) {
    SceneObject& root = object.root();
    if (root.scene_ == persistent_.get() || !root.scene_) return;
    auto owned = root.scene_->detachRoot(root);
    if (!owned) return;
    owned->setScene(persistent_.get());
    persistent_->roots_.push_back(std::move(owned));
}

// Uses the original's world pose but not its parent: the copy becomes a root of the active scene.
SceneObject* World::spawn(const SceneObject& original) {
    return spawn(original, original.transform().position(), original.transform().rotation());
}

SceneObject* World::spawn(const Template& tmpl, const glm::vec3& position, const glm::quat& rotation,
                          SceneObject* parent) {
    if (!tmpl.root) return nullptr;
    return spawn(*tmpl.root, position, rotation, parent);
}

// References and pose are set before the copy joins a tree, so hooks that run on joining see final
// values. Scale is not adjusted, so a parent's scale also acts on the copy.
SceneObject* World::spawn(const SceneObject& original, const glm::vec3& position, const glm::quat& rotation,
                          SceneObject* parent) {
    if (!admitSpawn(original)) return nullptr;
    auto copy = std::make_unique<SceneObject>(original);
    remapReferences(*copy, original);
    SceneObject* made;
    if (parent) {
        // Turns the world pose into one local to the parent. With a parent turned 90 degrees about
        // Y and a wanted 120, the local turn is 30; normalising removes rounding error from the
        // product.
        copy->transform().localPosition = parent->transform().inverseTransformPoint(position);
        copy->transform().localRotation =
            glm::normalize(glm::inverse(parent->transform().rotation()) * rotation);
        made = &parent->addChild(std::move(copy));
    } else {
        copy->transform().localPosition = position;
        copy->transform().localRotation = rotation;
        made = &activeScene()->addRoot(std::move(copy));
    }
    if (observer_) observer_->objectSpawned(*made);
    return made;
}

// Checks the per-frame budget and then the total, and charges both only when the spawn is
// admitted. With 49,990 objects spawned under the default limit of 50,000, a tree of 10 still fits
// and one of 17 is refused whole.
bool World::admitSpawn(const SceneObject& original) {
    const std::size_t size = treeSize(original);
    if (spawnFrame_ != time_.frameCount) {
        spawnFrame_ = time_.frameCount;
        spawnedThisFrame_ = 0;
    }
    if (spawnedThisFrame_ + size > settings_.maxSpawnedObjectsPerFrame) {
        if (!loggedSpawnBudget_)
            log_.warning("spawn refused: " + std::to_string(spawnedThisFrame_) +
                         " objects were spawned this frame, the World's budget per frame is " +
                         std::to_string(settings_.maxSpawnedObjectsPerFrame) +
                         " (further refusals are not logged)");
        loggedSpawnBudget_ = true;
        return false;
    }
    // The estimate ignores destroys and may be too high, so a real count is taken before refusing.
    // Doing so once per frame keeps a run of refused spawns from walking the whole world each
    // time.
    if (objectEstimate_ + size > settings_.maxObjects && countedAtFrame_ != time_.frameCount) {
        objectEstimate_ = countObjects();
        countedAtFrame_ = time_.frameCount;
    }
    if (objectEstimate_ + size > settings_.maxObjects) {
        if (!loggedObjectBudget_)
            log_.warning("spawn refused: the World holds " + std::to_string(objectEstimate_) +
                         " objects, its budget is " + std::to_string(settings_.maxObjects) +
                         " (further refusals are not logged)");
        loggedObjectBudget_ = true;
        return false;
    }
    spawnedThisFrame_ += size;
    objectEstimate_ += size;
    return true;
}

std::size_t World::countObjects() const {
    std::size_t n = 0;
    for (const auto& s : scenes_)
        for (const auto& r : s->roots_)
            n += treeSize(*r);
    for (const auto& r : persistent_->roots_)
        n += treeSize(*r);
    return n;
}

namespace {
struct CloneMap {
    std::unordered_map<const SceneObject*, SceneObject*> objects;
    std::unordered_map<const Component*, Component*> components;
};

// Pairs originals with copies by position, component i with component i and child i with child i.
// It depends on the copy keeping the original's order, so it must run before anything rearranges
// the copy.
void mapTrees(const SceneObject& original, SceneObject& copy, CloneMap& map) {
    map.objects[&original] = &copy;
    const auto oc = original.components();
    const auto cc = copy.components();
    for (std::size_t i = 0; i < oc.size() && i < cc.size(); ++i)
        map.components[oc[i].get()] = cc[i].get();
    for (std::size_t i = 0; i < original.childCount() && i < copy.childCount(); ++i)
        mapTrees(original.child(i), copy.child(i), map);
}

// Redirects references that point into the copied tree. Null and references to outside objects are
// not in the map and stay as they are, so a copy still shares an outside target with its original.
// Lists and structs are searched recursively.
void remapField(const reflect::FieldAccess& access, void* field, const CloneMap& map) {
    using reflect::Kind;
    switch (access.kind) {
    case Kind::Object:
        if (auto it = map.objects.find(access.getObject(field)); it != map.objects.end())
            access.setObject(field, it->second);
        break;
    case Kind::Component:
        if (auto it = map.components.find(access.getComponent(field)); it != map.components.end())
            (void)access.setComponent(field, it->second);
        break;
    case Kind::List:
        // Lists of plain values cannot hold references, so their elements are not visited.
        if (access.element->kind == Kind::Object || access.element->kind == Kind::Component ||
            access.element->kind == Kind::List || access.element->kind == Kind::Struct) {
            const std::size_t n = access.size(field);
            for (std::size_t i = 0; i < n; ++i)
                remapField(*access.element, access.at(field, i), map);
        }
        break;
    case Kind::Struct:
        for (const auto& sub : access.structType->fields)
            remapField(sub.access, sub.address(field), map);
        break;
    default:
        break;
    }
}
} // namespace

void World::remapReferences(SceneObject& copyRoot, const SceneObject& originalRoot) {
    CloneMap map;
    mapTrees(originalRoot, copyRoot, map);
    copyRoot.forEachInTree([&](SceneObject& o) {
        for (const auto& c : o.components()) {
            for (const auto& f : c->typeInfo().fields) {
                const auto k = f.access.kind;
                if (k != reflect::Kind::Object && k != reflect::Kind::Component && k != reflect::Kind::List &&
                    k != reflect::Kind::Struct)
                    continue;
                if (!f.address) continue;
                remapField(f.access, f.address(static_cast<void*>(c.get())), map);
            }
        }
    });
}

// ---- lookups ---------------------------------------------------------------------------

namespace {
// Visits parents before children and stops as soon as the callback returns true. An inactive or
// destroy-requested object is skipped along with everything below it.
template <class F> bool visitActive(SceneObject& o, F& f) {
    if (!o.activeInHierarchy() || o.isDestroyRequested()) return false;
    if (f(o)) return true;
    for (const auto& c : o.children())
        if (visitActive(*c, f)) return true;
    return false;
}
} // namespace

void World::forEachActiveObject(const std::function<void(SceneObject&)>& f) const {
    auto visit = [&](SceneObject& o) {
        f(o);
        return false;
    };
    for (const auto& s : scenes_)
        for (const auto& r : s->roots_)
            visitActive(*r, visit);
    for (const auto& r : persistent_->roots_)
        visitActive(*r, visit);
}

SceneObject* World::find(std::string_view nameOrPath) const {
    const auto slash = nameOrPath.find('/');
    SceneObject* found = nullptr;
    // A path must begin at a root: "HQ/Menu/Play" needs a root named "HQ", and "Menu/Play" goes to
    // its findChild(). If that child is missing or inactive, the search goes on to other roots of
    // the same name.
    auto match = [&](SceneObject& o) {
        if (slash == std::string_view::npos) {
            if (o.name() == nameOrPath) found = &o;
        } else if (!o.parent() && o.name() == nameOrPath.substr(0, slash)) {
            SceneObject* c = o.findChild(nameOrPath.substr(slash + 1));
            if (c && c->activeInHierarchy()) found = c;
        }
        return found != nullptr;
    };
    for (const auto& s : scenes_)
        for (const auto& r : s->roots_)
            if (visitActive(*r, match)) return found;
    for (const auto& r : persistent_->roots_)
        if (visitActive(*r, match)) return found;
    return nullptr;
}

SceneObject* World::findWithTag(std::string_view tag) const {
    SceneObject* found = nullptr;
    auto match = [&](SceneObject& o) {
        if (o.tag() == tag) found = &o;
        return found != nullptr;
    };
    for (const auto& s : scenes_)
        for (const auto& r : s->roots_)
            if (visitActive(*r, match)) return found;
    for (const auto& r : persistent_->roots_)
        if (visitActive(*r, match)) return found;
    return nullptr;
}

std::vector<SceneObject*> World::findAllWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    forEachActiveObject([&](SceneObject& o) {
        if (o.tag() == tag) out.push_back(&o);
    });
    return out;
}

bool World::invoke(Component& target, std::string_view operation, const reflect::Value& arg) {
    const auto* op = target.typeInfo().findOperation(operation);
    if (!op) {
        log_.warning("'" + target.typeInfo().name + "' has no operation '" + std::string(operation) + "'");
        return false;
    }
    op->invoke(static_cast<void*>(&target), arg);
    return true;
}

} // namespace hm::core
