#pragma once
// Service: an engine subsystem hanging off a World (physics, navigation, audio, input, ads...).
// The World creates a service the first time it is asked for it; a service is constructed with
// its World.
//
// Phase order: in every phase the services run in one declared order, the same whatever touched
// them first. A service type states its place as
//
//     static constexpr int kPhaseOrder = core::service_order::kPhysics;
//
// from the table below (lowest first). A type without one runs after all of them (kLater: game
// and app services). Services of equal place run in the order of their C++ type names. A service
// created during a phase takes part in that same phase when its place comes after the running
// service's, and from the next frame on otherwise. Services are destroyed in the order they were
// created.

namespace hm::core {

class Scene;
class World;

namespace service_order {
inline constexpr int kPrefs = 100;
inline constexpr int kApplication = 110;
/// beginFrame: catalogue operations step, then web requests finish (the order the start-up flow
/// was written against: a frame's catalogue completions reach game code before its downloads').
inline constexpr int kCatalogue = 200;
inline constexpr int kWeb = 210;
/// beginFrame: ad network events handled on the main thread.
inline constexpr int kAds = 220;
/// beginFrame: the device asked for last frame becomes the loaded one.
inline constexpr int kXr = 300;
/// beginFrame: window events into Input; render.
inline constexpr int kWindow = 310;
/// sampleInput.
inline constexpr int kInput = 400;
/// beforeUpdate: pointer events from this frame's input, before anything moves.
inline constexpr int kEventSystem = 500;
inline constexpr int kLocalization = 510;
/// physicsStep; beginFrame and beforeUpdate mark the bodies' poses stale for queries.
inline constexpr int kPhysics = 600;
/// beforeUpdate: the crowd moves its agents, after the UI acted on this frame's input.
inline constexpr int kNavigation = 700;
/// animate.
inline constexpr int kAnimation = 800;
inline constexpr int kCameras = 810;
/// endFrame: sources that ran out end.
inline constexpr int kAudio = 900;
/// Every service type that states no place of its own.
inline constexpr int kLater = 1000;
} // namespace service_order

class Service {
public:
    virtual ~Service() = default;
    /// Frame step 1, before starts: work handed over from other threads, pending loads.
    virtual void beginFrame() {}
    /// Frame step 2, once per physics step, after every behaviour's physics-step hook.
    virtual void physicsStep(float /*dt*/) {}
    /// Frame step 3.
    virtual void sampleInput() {}
    /// Frame step 4, right before behaviours' per-frame hooks (e.g. navigation agents move).
    virtual void beforeUpdate(float /*dt*/) {}
    /// Frame step 6.
    virtual void animate(float /*dt*/) {}
    /// Frame step 8.
    virtual void render() {}
    /// Frame step 9, after destruction and scene replacement.
    virtual void endFrame() {}
    /// A scene became open (its objects are live).
    virtual void sceneOpened(Scene& /*scene*/) {}
    /// A scene is about to close.
    virtual void sceneClosing(Scene& /*scene*/) {}
};

/// The place of service type T in the phase order.
template <class T> constexpr int phaseOrderOf() {
    if constexpr (requires { T::kPhaseOrder; })
        return T::kPhaseOrder;
    else
        return service_order::kLater;
}

} // namespace hm::core
