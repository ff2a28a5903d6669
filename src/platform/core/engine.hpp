#pragma once
// The engine: owns the clock, the scenes, the services, the timers, and runs the frame.
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/core/clock.hpp"
#include "platform/core/log.hpp"
#include "platform/core/prefs.hpp"
#include "platform/core/scene.hpp"

namespace cb {

enum class Platform { Desktop, Phone };

struct EngineConfig {
    std::filesystem::path userDataDir;  // prefs, logs, analytics; empty: nothing on disk
    std::filesystem::path dataDir;      // read-only game data (assets/)
    bool headless = true;
    Platform platform = Platform::Desktop;
};

// A subsystem stepped by the frame loop (physics, rendering, ...).
class System {
public:
    virtual ~System() = default;
    virtual void fixedStep(double /*dt*/) {}   // after the fixed-step hooks of that step
    virtual void frameUpdate(double /*dt*/) {}  // after per-frame updates, before delayed calls
    virtual void render() {}
    virtual void sceneUnloading(Scene&) {}
};

// Something the engine keeps for the whole run (SDKs, audio, physics world, ...).
class Service {
public:
    virtual ~Service() = default;
};

// A background scene load: progress stops at 0.9 while activation is held back.
class SceneLoad {
public:
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    bool allowActivation = true;
    const std::string& sceneName() const { return name_; }

private:
    friend class Engine;
    std::string name_;
    int index_ = -1;
    float progress_ = 0.0f;
    bool done_ = false;
};

enum class ContactKind { TriggerBegin, TriggerEnd, CollisionBegin, CollisionEnd };

class Engine {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The running engine, for the game's few static classes (the analytics log). Null when none.
    static Engine* current();

    const EngineConfig& config() const { return config_; }
    Clock& clock() { return clock_; }
    const Clock& clock() const { return clock_; }
    void setTimeScale(double scale) { clock_.timeScale = scale < 0 ? 0 : scale; }
    double timeScale() const { return clock_.timeScale; }
    Prefs& prefs() { return *prefs_; }
    void setPrefs(std::unique_ptr<Prefs> prefs) { prefs_ = std::move(prefs); }

    // Services, one per type, torn down in reverse order of adding. The run's installer adds them
    // all before the first frame; components reach them with service<T>().
    template <class T> T& addService(std::unique_ptr<T> s) {
        if (findService<T>()) throw std::logic_error("engine service added twice: " + demangle(typeid(T).name()));
        T& ref = *s;
        services_.emplace_back(&typeid(T), std::move(s));
        return ref;
    }
    template <class T> T* findService() const {
        // The same type_info object first, which is the usual case: no name compare per service.
        for (auto& [type, s] : services_)
            if (type == &typeid(T)) return static_cast<T*>(s.get());
        for (auto& [type, s] : services_)
            if (*type == typeid(T)) return static_cast<T*>(s.get());
        return nullptr;
    }
    template <class T> T& service() const {
        if (T* s = findService<T>()) return *s;
        throw MissingReference("missing engine service: " + demangle(typeid(T).name()));
    }
    void addSystem(System& system) { systems_.push_back(&system); }
    void removeSystem(System& system);

    // ---- Scenes ----
    void addScene(std::string name, SceneBuilder builder);  // appends to the build list
    int sceneCount() const { return static_cast<int>(buildList_.size()); }
    int sceneIndex(std::string_view name) const;  // -1 when unknown
    // Direct loads take effect at the end of the current frame.
    void loadScene(std::string_view name);
    void loadScene(int index);
    std::shared_ptr<SceneLoad> loadSceneInBackground(std::string_view name);
    std::shared_ptr<SceneLoad> loadSceneInBackground(int index);
    Scene* activeScene() const { return active_.get(); }
    std::string activeSceneName() const { return active_ ? active_->name() : std::string(); }
    int activeSceneIndex() const { return active_ ? active_->buildIndex() : -1; }
    bool sceneSwitchPending() const { return pendingIndex_ >= 0; }
    // Applies a requested load now; only between frames (start-up, tools).
    void applySceneSwitch() {
        if (pendingIndex_ < 0) return;
        switchScene(pendingIndex_);
        destroyMarked();
    }
    // Moves a root object into the scene that outlives loads.
    void keepAcrossLoads(SceneObject& object);
    Scene& persistentScene() { return *persistent_; }

    // ---- Objects and components ----
    void destroy(SceneObject& object);  // at the end of the frame, children included
    // The first live (not destroyed) component of the type in the loaded scenes, in creation order.
    template <class T> T* findComponent() const {
        T* found = nullptr;
        forEachObject([&](SceneObject& o) {
            if (found || o.markedForDestroy()) return;
            found = o.getComponent<T>();
        });
        return found;
    }
    std::vector<Component*> findComponents(const TypeInfo& type) const;
    template <class F> void forEachObject(F&& f) const {
        for (Scene* s : {persistent_.get(), active_.get()})
            if (s)
                for (auto& o : s->objects()) f(*o);
    }

    // ---- Timers ----
    void callLater(Component& c, std::string_view op, double seconds);
    void cancelCalls(Component& c, std::string_view op);
    void startRoutine(Component& c, Routine routine);
    void stopRoutines(Component& c);
    std::size_t pendingCallCount() const { return calls_.size(); }
    std::size_t routineCount() const;

    // ---- Input and contacts ----
    enum class PointerKind { Press, Release, Click };
    void queuePointer(PointerKind kind, SceneObject& target, PointerEvent event = {});
    // Delivers a pointer event now, to the live components of the object.
    void deliverPointer(PointerKind kind, SceneObject& target, const PointerEvent& event = {});
    // Delivers a contact to the live components of `to`.
    void sendContact(SceneObject& to, ContactKind kind, SceneObject& other);

    // ---- The frame ----
    void frame(double frameDuration);
    bool quitRequested() const { return quit_; }
    void requestQuit() { quit_ = true; }

    // The step runner of components whose class did not register a table of its own.
    static void runStepHookVirtually(Component* const* run, std::size_t count, StepHook hook);

    // Runs one hook inside the error boundary.
    template <class F> void guard(Component& c, const char* hook, F&& f) {
        try {
            f();
        } catch (const std::exception& e) {
            reportHookError(c, hook, e.what());
        } catch (...) {
            reportHookError(c, hook, "unknown exception");
        }
    }

private:
    friend class SceneObject;
    friend class Component;
    friend class Scene;

    struct DelayedCall {
        Handle<Component> target;
        const OperationInfo* op;
        double due;
        std::uint64_t seq;
    };
    struct RunningRoutine {
        Handle<Component> owner;
        Routine::Handle handle;
        std::uint64_t startedFrame;  // the frame it last ran in
    };
    struct QueuedPointer {
        PointerKind kind;
        Handle<SceneObject> target;
        PointerEvent event;
    };

    void reportHookError(Component& c, const char* hook, const char* what);
    // Called by scene objects as components become live or stop being live.
    void componentBecameActive(Component& c);
    void componentBecameInactive(Component& c, bool objectDeactivated);
    void componentDestroyed(Component& c);
    void resumeRoutine(RunningRoutine& r);
    void runFirstFrames();
    void runFixedSteps();
    void runDelayedCalls();
    void runRoutines();
    void endOfFrame();
    void destroyMarked();
    void switchScene(int index);
    void unloadScene(Scene& scene);
    // The live components whose class overrides one per-step hook, sorted by (class order,
    // creation), and the copy a run of the hook walks; copied again only after the list changed.
    struct HookList {
        StepHook hook;
        std::vector<Component*> live;
        std::vector<Component*> snapshot;
        // The snapshot cut into runs of one step runner, each handed over in one call.
        struct Run {
            std::size_t first, count;
            StepRunner runner;
        };
        std::vector<Run> runs;
        bool changed = false;
    };
    enum { kFixedStepList, kFrameList, kAfterFrameList, kHookLists };
    // Runs a per-step hook on the live components of its list that had their first frame.
    void runLiveHooks(HookList& list);

    EngineConfig config_;
    Clock clock_;
    std::unique_ptr<Prefs> prefs_;
    std::vector<std::pair<const std::type_info*, std::unique_ptr<Service>>> services_;
    std::vector<System*> systems_;

    std::vector<std::pair<std::string, SceneBuilder>> buildList_;
    std::unique_ptr<Scene> persistent_;
    std::unique_ptr<Scene> active_;
    int pendingIndex_ = -1;
    std::vector<std::shared_ptr<SceneLoad>> backgroundLoads_;

    std::uint64_t nextSeq_ = 1;
    HookList hookLists_[kHookLists] = {{kFixedStepHook, {}, {}, {}, false},
                                       {kFrameHook, {}, {}, {}, false},
                                       {kAfterFrameHook, {}, {}, {}, false}};
    std::vector<Handle<Component>> firstFrameQueue_;
    std::vector<Handle<Component>> firstFrameBatch_;
    std::vector<DelayedCall> calls_;  // a heap, soonest (due, seq) on top
    std::vector<DelayedCall> dueCalls_;
    std::vector<RunningRoutine> routines_;
    std::vector<RunningRoutine> startedRoutines_;  // started while routines were being resumed
    bool resumingRoutines_ = false;
    std::vector<RunningRoutine*> starting_;  // routines running their first stretch
    std::vector<QueuedPointer> pointerQueue_;
    std::vector<QueuedPointer> pointerBatch_;
    std::vector<SceneObject*> toDestroy_;
    bool quit_ = false;
};

}  // namespace cb
