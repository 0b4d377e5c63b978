#pragma once
// World: everything one running game owns — the open scenes, the clock, the seeded random
// generator, the log, the type registry and the services — and the frame loop (step()).
// There are no globals: two worlds can run side by side in one process.

#include "engine/core/AsyncOperation.hpp"
#include "engine/core/Behaviour.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/Result.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/Service.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/WorldObserver.hpp"
#include "engine/reflect/Registry.hpp"

#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace hm::core {

/// Builds scenes by name or path; the scene module provides the one that reads scene files.
class SceneFactory {
public:
    virtual ~SceneFactory() = default;
    /// A new, closed scene. Fails with a message naming what was wrong.
    virtual Result<std::unique_ptr<Scene>> build(World& world, const std::string& nameOrPath) = 0;
    /// True when a scene of this name can be built.
    virtual bool has(const std::string& nameOrPath) const = 0;
};

enum class LoadMode { Single, Additive };

class World {
public:
    struct Settings {
        std::uint64_t seed = 1;
        float fixedDeltaTime = 0.02f;
        /// Spawns are refused (logged once) while the World holds this many objects: content that
        /// spawns without end (a template that spawns itself) must not exhaust the device. The
        /// shipped levels hold under a thousand.
        std::size_t maxObjects = 250'000;
        /// Objects spawns may make in one frame (a spawned tree counts all its objects); past it
        /// the frame's further spawns are refused (logged once). The busiest shipped frame makes
        /// a handful; a benchmark's setup frame of 1,000 zombies makes 17,000.
        std::size_t maxSpawnedObjectsPerFrame = 50'000;
    };
    World();
    explicit World(Settings settings);
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    ~World();

    // ---- the frame ---------------------------------------------------------------------
    /// Advances one frame of `dt` seconds (see Behaviour.hpp for the order inside). [Limit: >= 0]
    void step(float dt);
    /// Steps `frames` frames of `dt` each.
    void run(int frames, float dt);

    const Time& time() const { return time_; }
    Time& time() { return time_; }
    Random& random() { return random_; }
    Log& log() { return log_; }
    reflect::Registry& types() { return types_; }
    const reflect::Registry& types() const { return types_; }

    // ---- services ----------------------------------------------------------------------
    /// The service of type T, created (as T(World&)) on first use. Its phases run in the
    /// declared order of Service.hpp, not in the order services were first asked for.
    template <class T> T& service() {
        if (auto* s = findService<T>()) return *s;
        auto owned = std::make_unique<T>(*this);
        T& ref = *owned;
        addService(std::type_index(typeid(T)), phaseOrderOf<T>(), std::move(owned));
        return ref;
    }
    template <class T> T* findService() const {
        auto it = serviceIndex_.find(std::type_index(typeid(T)));
        return it == serviceIndex_.end() ? nullptr : static_cast<T*>(it->second);
    }

    // ---- scenes ------------------------------------------------------------------------
    void setSceneFactory(std::unique_ptr<SceneFactory> factory) { sceneFactory_ = std::move(factory); }
    SceneFactory* sceneFactory() const { return sceneFactory_.get(); }
    /// Opens an already built scene now (tests and code-built scenes).
    Scene& openScene(std::unique_ptr<Scene> scene);
    /// Builds and opens a scene now, replacing the open ones in Single mode.
    Result<Scene*> loadSceneNow(const std::string& nameOrPath, LoadMode mode = LoadMode::Single);
    /// Loads a scene at the end of this frame (replacing the open ones in Single mode).
    void loadScene(const std::string& nameOrPath, LoadMode mode = LoadMode::Single);
    /// Loads a scene over the next frames: built in the next frame (progress 0.9), opened in the
    /// one after (progress 1, done). A failed build completes the operation as Failed.
    AsyncOperation loadSceneAsync(const std::string& nameOrPath, LoadMode mode = LoadMode::Single);
    /// Closes the open scene with this name at the end of the frame. False when none is open.
    bool unloadScene(std::string_view name);
    /// Open scenes, oldest first; the persistent scene is not among them.
    std::vector<Scene*> openScenes() const;
    Scene* findScene(std::string_view name) const;
    /// The scene that holds objects kept alive across loads.
    Scene& persistentScene();
    const Scene& persistentScene() const { return *persistent_; }
    /// The most recently opened scene (where spawns without a parent go).
    Scene* activeScene() const;

    // ---- objects -----------------------------------------------------------------------
    /// Keeps a root object (and its tree) alive across scene loads.
    void keepAlive(SceneObject& object);
    /// Destroys the object at the end of this frame (or `delaySeconds` of game time later).
    void destroy(SceneObject& object, float delaySeconds = 0.0f);
    /// Removes a component at the end of this frame.
    void destroy(Component& component);
    /// A live copy of `original` (an object or a template root) at a world pose, under
    /// `parent` or at the root of the active scene. References inside the copied tree point at
    /// the copies. Null when the World's object budget refuses it (see Settings), or when the
    /// template is empty (its bundle was unloaded).
    SceneObject* spawn(const SceneObject& original, const glm::vec3& position, const glm::quat& rotation,
                       SceneObject* parent = nullptr);
    SceneObject* spawn(const SceneObject& original);
    SceneObject* spawn(const Template& tmpl, const glm::vec3& position, const glm::quat& rotation,
                       SceneObject* parent = nullptr);
    /// Objects in the open scenes and the persistent scene, counted now (it walks them all).
    std::size_t countObjects() const;

    // ---- lookups (active objects only, all open scenes and the persistent scene) -----------
    /// The first active object with this name, or with this path ("HQ/Menu").
    SceneObject* find(std::string_view nameOrPath) const;
    SceneObject* findWithTag(std::string_view tag) const;
    std::vector<SceneObject*> findAllWithTag(std::string_view tag) const;
    /// The first active-and-enabled behaviour of type T in the open scenes.
    template <class T> T* findObjectOfType() const {
        T* found = nullptr;
        forEachActiveObject([&](SceneObject& o) {
            if (found) return;
            if (auto* t = o.getComponent<T>()) found = t;
        });
        return found;
    }
    template <class T> std::vector<T*> findObjectsOfType() const {
        std::vector<T*> out;
        forEachActiveObject([&](SceneObject& o) {
            for (auto* t : o.getComponents<T>())
                out.push_back(t);
        });
        return out;
    }
    void forEachActiveObject(const std::function<void(SceneObject&)>& f) const;

    /// Calls a reflected public operation by name on a component (UI buttons, event triggers).
    /// False (with a warning) when the component has no such operation.
    bool invoke(Component& target, std::string_view operation, const reflect::Value& arg = {});

    // ---- observing ---------------------------------------------------------------------
    /// Tells `observer` (not owned; null for none) what happens from now on: scenes opened and
    /// closed, objects activated, spawned and destroyed (see WorldObserver.hpp). One at a time.
    void setObserver(WorldObserver* observer) { observer_ = observer; }
    WorldObserver* observer() const { return observer_; }

    // ---- for engine internals ----------------------------------------------------------
    void behaviourActivated(Behaviour& b);
    void behaviourDeactivated(Behaviour& b);
    void routineStarted(Behaviour& b);
    std::uint64_t nextSerial() { return ++serial_; }
    /// Calls `f` for every service in phase order (see Service.hpp).
    void forEachService(const std::function<void(Service&)>& f);

private:
    void addService(std::type_index type, int phaseOrder, std::unique_ptr<Service> service);
    void runStarts();
    void mergePending();
    template <class F> void forEachListed(unsigned hook, F&& f);
    void runRoutines();
    void finishFrame();
    void completeAsyncLoads();
    void closeScene(Scene& scene);
    void closeAllScenes();
    void openBuilt(std::unique_ptr<Scene> scene, LoadMode mode);
    void destroyNow(SceneObject& object);
    // The end of the given behaviours' lives, in the one order every path uses (object destroy,
    // component destroy, scene close): see the definition.
    void tearDown(std::span<Behaviour* const> behaviours);
    void remapReferences(SceneObject& copyRoot, const SceneObject& originalRoot);
    bool admitSpawn(const SceneObject& original);

    Settings settings_;
    Time time_;
    Random random_;
    Log log_;
    reflect::Registry types_;
    std::unique_ptr<SceneFactory> sceneFactory_;
    // Before the services: an observing service clears it as it is destroyed.
    WorldObserver* observer_ = nullptr;

    std::vector<std::unique_ptr<Service>> services_; // in creation order, which is also destruction order
    std::map<std::type_index, Service*> serviceIndex_;
    struct PhaseEntry {
        int order;
        std::type_index type;
        Service* service;
    };
    std::vector<PhaseEntry> phaseOrder_; // sorted by (order, type name): the order phases run in

    std::vector<std::unique_ptr<Scene>> scenes_;
    std::unique_ptr<Scene> persistent_;

    std::uint64_t serial_ = 0;
    // One list per per-frame pass (update, late update, physics step) of the active behaviours
    // taking part in it, sorted by creation serial; null = removed, compacted at the next merge.
    struct PassList {
        std::vector<Behaviour*> items;
        std::size_t holes = 0;
    };
    PassList passes_[3];
    std::vector<Behaviour*> pending_; // activated since the last merge
    std::vector<Ref<Behaviour>> startQueue_;
    std::vector<Ref<Behaviour>> routineOwners_;

    struct DelayedDestroy {
        Ref<SceneObject> object;
        double at;
    };
    std::vector<Ref<SceneObject>> destroyQueue_;
    std::vector<DelayedDestroy> delayedDestroy_;
    std::vector<Ref<Component>> componentDestroyQueue_;

    struct PendingLoad {
        std::string name;
        LoadMode mode;
        AsyncOperation op;
        std::unique_ptr<Scene> built; // async: built, waiting to open
    };
    std::vector<PendingLoad> endOfFrameLoads_;
    std::vector<PendingLoad> asyncLoads_;
    std::vector<std::string> unloadQueue_;
    double physicsAccumulator_ = 0.0;

    // The object budget. The count is exact when taken and grows by every spawn and opened
    // scene since (destroys are not subtracted); it is taken again, at most once a frame, when
    // it would pass the budget.
    std::size_t objectEstimate_ = 0;
    std::uint64_t countedAtFrame_ = ~std::uint64_t{0};
    std::uint64_t spawnFrame_ = 0;
    std::size_t spawnedThisFrame_ = 0;
    bool loggedObjectBudget_ = false;
    bool loggedSpawnBudget_ = false;
};

} // namespace hm::core
