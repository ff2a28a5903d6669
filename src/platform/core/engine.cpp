/*
 * Drives scenes, component hooks, timers and routines from one call per frame. Activation keeps a
 * sorted list of live components per step hook, and the frame walks copies of those lists.
 * Destruction and scene switches are only recorded when asked for and carried out at the end of
 * the frame, so hooks never see objects vanish under them. Timers, routines and queued input refer
 * to their targets by handle and test it before use. Hook calls go through a guard, and work
 * started by a hook lands in a separate queue or batch from the one being walked.
 */
#include "platform/core/engine.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace cb {

namespace {
Engine* g_current = nullptr;
double g_routineNow = 0.0;

// Creation sequence breaks ties between classes of equal order. The live lists are kept sorted by
// this, and both insertion and removal search them with it, so neither key may change while a
// component is live.
bool liveOrder(const Component* a, const Component* b) {
    const int oa = a->type().order(), ob = b->type().order();
    return oa != ob ? oa < ob : a->creationSeq() < b->creationSeq();
}

// Pending calls form a min-heap on (due, seq): this orders the later call first.
template <class Call> bool dueLater(const Call& a, const Call& b) { return a.due != b.due ? a.due > b.due : a.seq > b.seq; }

// The object and everything under it: each object before its children, the last child first.
void collectSubtree(SceneObject& root, std::vector<SceneObject*>& out) {
    out.push_back(&root);
    const auto& children = root.transform().children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) collectSubtree((*it)->object(), out);
}
}  // namespace

// Holds game time only while a routine is being resumed; resumeRoutine sets it and puts the former
// value back.
double routineNow() { return g_routineNow; }

// The persistent scene has index -1, outside the build list, and goes live at once, before any
// scene is loaded.
Engine::Engine(EngineConfig config) : config_(std::move(config)), prefs_(Prefs::inMemory()) {
    g_current = this;
    persistent_ = std::make_unique<Scene>(*this, "Persistent", -1);
    persistent_->goLive();
    for (HookList& list : hookLists_) {
        list.live.reserve(1024);
        list.snapshot.reserve(1024);
        list.runs.reserve(1024);
    }
    // A level asks for a few dozen at most; their first ones must not allocate mid-level.
    calls_.reserve(256);
    dueCalls_.reserve(256);
    // A story hand-over wakes a few dozen components at once; they swap each frame.
    firstFrameQueue_.reserve(256);
    firstFrameBatch_.reserve(256);
}

// Each scene is unloaded before it is freed, so that its deactivate and destroy hooks still find
// their objects, the systems and the services. The active scene goes before the persistent one.
// Coroutine frames left over are freed by hand, since a handle does not own its frame.
Engine::~Engine() {
    if (active_) unloadScene(*active_);
    active_.reset();
    unloadScene(*persistent_);
    persistent_.reset();
    for (auto& r : routines_)
        if (r.handle) r.handle.destroy();
    routines_.clear();
    systems_.clear();
    while (!services_.empty()) services_.pop_back();
    // A second engine built later may have taken over as the current one; it must stay so.
    if (g_current == this) g_current = nullptr;
}

Engine* Engine::current() { return g_current; }

void Engine::removeSystem(System& system) { std::erase(systems_, &system); }

// ---------------------------------------------------------------- scenes

void Engine::addScene(std::string name, SceneBuilder builder) { buildList_.emplace_back(std::move(name), std::move(builder)); }

// A linear search: the first of two scenes with the same name wins, and -1 means there is none.
int Engine::sceneIndex(std::string_view name) const {
    for (std::size_t k = 0; k < buildList_.size(); ++k)
        if (buildList_[k].first == name) return static_cast<int>(k);
    return -1;
}

// Only notes the request. The switch happens in endOfFrame, so the last valid request of a frame
// wins, and a bad name leaves an earlier request standing.
void Engine::loadScene(std::string_view name) {
    const int index = sceneIndex(name);
    if (index < 0) {
        log::errorf("cannot load scene \"{}\": it is not in the build list", name);
        return;
    }
    pendingIndex_ = index;
}

void Engine::loadScene(int index) {
    if (index < 0 || index >= sceneCount()) {
        log::errorf("cannot load scene {}: the build list has {} scenes", index, sceneCount());
        return;
    }
    pendingIndex_ = index;
}

std::shared_ptr<SceneLoad> Engine::loadSceneInBackground(std::string_view name) {
    const int index = sceneIndex(name);
    if (index < 0) {
        log::errorf("cannot load scene \"{}\": it is not in the build list", name);
        return nullptr;
    }
    return loadSceneInBackground(index);
}

// No work is done here or on another thread: endOfFrame advances the progress and builds the scene
// in one go when activation is allowed. The engine and the caller share the returned object; a bad
// index gives null.
std::shared_ptr<SceneLoad> Engine::loadSceneInBackground(int index) {
    if (index < 0 || index >= sceneCount()) {
        log::errorf("cannot load scene {}: the build list has {} scenes", index, sceneCount());
        return nullptr;
    }
    auto load = std::make_shared<SceneLoad>();
    load->name_ = buildList_[index].first;
    load->index_ = index;
    backgroundLoads_.push_back(load);
    return load;
}

// Moves ownership of the object and all its descendants to the persistent scene. The objects
// themselves stay at the same address, so pointers and handles to them hold, and their timers and
// routines survive the unload because it compares each owner's scene.
void Engine::keepAcrossLoads(SceneObject& object) {
    if (&object.scene() == persistent_.get()) return;
    // Only a root can move, or its parent would stay behind in a scene that is later freed.
    if (object.parent()) object.setParent(nullptr, true);
    Scene& from = object.scene();
    std::vector<SceneObject*> subtree;
    collectSubtree(object, subtree);
    for (SceneObject* o : subtree) {
        auto it = std::find_if(from.objects_.begin(), from.objects_.end(), [&](auto& p) { return p.get() == o; });
        if (it == from.objects_.end()) continue;
        persistent_->objects_.push_back(std::move(*it));
        // The moved-from entry is null by now and has to go, as other loops over the list
        // dereference every entry.
        from.objects_.erase(it);
        o->scene_ = persistent_.get();
    }
}

void Engine::switchScene(int index) {
    // Cleared before any hook runs, so a scene requested while the old one unloads or the new one
    // wakes is kept for the end of the next frame.
    pendingIndex_ = -1;
    if (active_) unloadScene(*active_);
    active_.reset();
    const auto& [name, builder] = buildList_[index];
    active_ = std::make_unique<Scene>(*this, name, index);
    try {
        builder(*active_);
    } catch (const std::exception& e) {
        log::errorf("scene \"{}\" failed to build: {}", name, e.what());
    }
    // Also reached after a failed build: whatever the builder had made by then goes live.
    active_->goLive();
}

// Runs the ending hooks but frees no objects; the caller resets the scene afterwards. All objects
// are marked first, then deactivated from the roots down, then told of their destruction, so each
// hook sees the whole scene already marked and onDeactivate comes before onDestroy.
void Engine::unloadScene(Scene& scene) {
    for (System* s : systems_) s->sceneUnloading(scene);
    for (auto& o : scene.objects_) o->markedForDestroy_ = true;
    for (auto& o : scene.objects_)
        if (!o->parent()) o->refreshActive();
    for (auto& o : scene.objects_)
        for (auto& c : o->components_) componentDestroyed(*c);
    // Whatever the scene's timers still held ends with it.
    if (std::erase_if(calls_, [&](const DelayedCall& d) {
            Component* c = d.target.get();
            return !c || &c->object().scene() == &scene;
        }))
        std::make_heap(calls_.begin(), calls_.end(), dueLater<DelayedCall>);
    // Routines whose owner was reset by stopRoutines are freed here too, along with those that
    // belong to this scene.
    for (auto& r : routines_) {
        Component* c = r.owner.get();
        if (r.handle && (!c || &c->object().scene() == &scene)) {
            r.handle.destroy();
            r.handle = {};
        }
    }
    std::erase_if(routines_, [](const RunningRoutine& r) { return !r.handle; });
}

// ---------------------------------------------------------------- objects

void Engine::destroy(SceneObject& object) {
    if (object.markedForDestroy_) return;
    std::vector<SceneObject*> subtree;
    collectSubtree(object, subtree);
    for (SceneObject* o : subtree) o->markedForDestroy_ = true;
    toDestroy_.push_back(&object);
}

void Engine::destroyMarked() {
    // The queue is read again each round because the ending hooks below may destroy more objects.
    while (!toDestroy_.empty()) {
        SceneObject* root = toDestroy_.back();
        toDestroy_.pop_back();
        root->refreshActive();  // marked, so this deactivates the subtree
        std::vector<SceneObject*> subtree;
        collectSubtree(*root, subtree);
        for (SceneObject* o : subtree)
            for (auto& c : o->components_) componentDestroyed(*c);
        Transform::treeChanged();
        // The parent may live on, so its child list must lose this transform before the object is
        // freed.
        if (Transform* p = root->transform().parent()) std::erase(p->children_, &root->transform());
        root->transform().dropParent();
        Scene& scene = root->scene();
        // The subtree lists parents before children, so walking it backwards frees every child
        // before its parent.
        for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) scene.removeObject(**it);
    }
}

// Matches derived types as well, and includes disabled and inactive components; only objects
// marked for destruction are left out.
std::vector<Component*> Engine::findComponents(const TypeInfo& type) const {
    std::vector<Component*> out;
    forEachObject([&](SceneObject& o) {
        if (o.markedForDestroy()) return;
        for (auto& c : o.components())
            if (c->type().isA(type)) out.push_back(c.get());
    });
    return out;
}

// The first call runs onCreate, even for a disabled component. The conditions are tested after
// that hook because it may itself disable the component or deactivate its object.
void Engine::componentBecameActive(Component& c) {
    if (!c.created_) {
        c.created_ = true;
        guard(c, "onCreate", [&] { c.onCreate(); });
    }
    if (!c.enabled_ || c.live_ || !c.object().activeInHierarchy()) return;
    c.live_ = true;
    // Listed before onActivate runs, so that if the hook switches the component off again,
    // componentBecameInactive finds the entry it has to erase.
    for (HookList& list : hookLists_) {
        if (!(c.stepHooks_ & list.hook)) continue;
        list.live.insert(std::upper_bound(list.live.begin(), list.live.end(), &c, liveOrder), &c);
        list.changed = true;
    }
    guard(c, "onActivate", [&] { c.onActivate(); });
    // onActivate may have ended the component again. The queued flag keeps one that is switched
    // off and on before its first frame from being queued twice.
    if (c.live_ && !c.firstFrameDone_ && !c.firstFrameQueued_) {
        c.firstFrameQueued_ = true;
        firstFrameQueue_.push_back(Handle<Component>(c));
    }
}

// Deactivating the object stops the component's routines, even if the component was already
// disabled. Disabling the component alone leaves them running.
void Engine::componentBecameInactive(Component& c, bool objectDeactivated) {
    if (objectDeactivated) stopRoutines(c);
    if (!c.live_) return;
    c.live_ = false;
    for (HookList& list : hookLists_) {
        if (!(c.stepHooks_ & list.hook)) continue;
        // A live component is in the list of each step hook its bits name, so the search must find
        // it. The bits therefore have to stay fixed while it is live.
        const auto range = std::equal_range(list.live.begin(), list.live.end(), &c, liveOrder);
        list.live.erase(std::find(range.first, range.second, &c));
        list.changed = true;
    }
    guard(c, "onDeactivate", [&] { c.onDeactivate(); });
}

void Engine::componentDestroyed(Component& c) {
    if (!c.created_) return;  // never woke up, so it gets no hook
    // Cleared before the hook, so a second pass over the same component does not run onDestroy
    // again.
    c.created_ = false;
    stopRoutines(c);
    guard(c, "onDestroy", [&] { c.onDestroy(); });
}

void Engine::reportHookError(Component& c, const char* hook, const char* what) { reportHookFailure(c, hook, what); }

// ---------------------------------------------------------------- timers

void Engine::callLater(Component& c, std::string_view op, double seconds) {
    // The name is resolved now, so an unknown operation is logged when asked for and the queue
    // holds only calls that can be invoked.
    const OperationInfo* info = c.type().noArgOperation(op);
    if (!info) {
        log::errorf("delayed call: {} has no operation \"{}\"", c.describe(), op);
        return;
    }
    // Zero or negative seconds mean due at once: the call runs later in this frame if asked before
    // the delayed calls are collected, otherwise in the next one.
    double due = clock_.time + seconds;
    if (std::isnan(due)) due = std::numeric_limits<double>::infinity();  // never due, as before; keeps the heap ordered
    calls_.push_back({Handle<Component>(c), info, due, nextSeq_++});
    std::push_heap(calls_.begin(), calls_.end(), dueLater<DelayedCall>);
}

void Engine::cancelCalls(Component& c, std::string_view op) {
    // An empty name cancels every call of the component. Erasing from the middle breaks the heap
    // order, so the heap is rebuilt when anything was removed.
    if (std::erase_if(calls_, [&](const DelayedCall& d) { return d.target.get() == &c && (op.empty() || d.op->name == op); }))
        std::make_heap(calls_.begin(), calls_.end(), dueLater<DelayedCall>);
}

// Runs the routine at once, inside the caller, up to its first wait. The release hands over the
// coroutine frame, so from there each path must destroy it or store it.
void Engine::startRoutine(Component& c, Routine routine) {
    Routine::Handle h = routine.release();
    if (!h) return;
    if (!c.object().activeInHierarchy()) {
        log::warningf("routine not started: {} is inactive", c.describe());
        h.destroy();
        return;
    }
    RunningRoutine r{Handle<Component>(c), h, clock_.frameCount};
    // The routine is in no list yet; this entry lets stopRoutines reach it if its own first
    // stretch deactivates the object.
    starting_.push_back(&r);
    resumeRoutine(r);
    starting_.pop_back();
    // While runRoutines holds a reference into routines_, growing that vector could leave it
    // dangling, so new routines wait in the other list.
    if (r.handle) (resumingRoutines_ ? startedRoutines_ : routines_).push_back(r);
}

void Engine::resumeRoutine(RunningRoutine& r) {
    Component* owner = r.owner.get();
    // Resumes can nest, since a routine may start another; the outer one needs its time back
    // afterwards.
    const double saved = g_routineNow;
    g_routineNow = clock_.time;
    Routine::Handle h = r.handle;
    h.resume();
    g_routineNow = saved;
    // Recorded after the run, so runRoutines does not resume it again within this frame.
    r.startedFrame = clock_.frameCount;
    if (h.promise().error) {
        try {
            std::rethrow_exception(h.promise().error);
        } catch (const std::exception& e) {
            log::errorf("routine of {} failed: {}", owner ? owner->describe() : std::string("a destroyed component"), e.what());
        } catch (...) {
            log::errorf("routine of {} failed", owner ? owner->describe() : std::string("a destroyed component"));
        }
    }
    // Stopped from inside (its object was deactivated while it ran): finish the stop now.
    if (h.done() || h.promise().error || !r.owner) {
        h.destroy();
        r.handle = {};
    }
}

void Engine::stopRoutines(Component& c) {
    // Only unhook here: the routine may be the one running right now. The scheduler frees it.
    for (auto* list : {&routines_, &startedRoutines_})
        for (auto& r : *list)
            if (r.handle && r.owner.get() == &c) r.owner.reset();
    for (RunningRoutine* r : starting_)
        if (r->owner.get() == &c) r->owner.reset();
}

// Stopped routines whose frames are not yet freed have no owner and are not counted.
std::size_t Engine::routineCount() const {
    std::size_t n = 0;
    for (auto* list : {&routines_, &startedRoutines_})
        for (auto& r : *list)
            if (r.handle && r.owner) ++n;
    return n;
}

// Takes all due calls off the heap before running the first, so an operation that asks for itself
// again with no delay runs once per frame instead of looping here.
void Engine::runDelayedCalls() {
    dueCalls_.clear();
    const double now = clock_.time + kTimeEpsilon;
    // Off the heap in (due, seq) order; the rest is not looked at.
    while (!calls_.empty() && calls_.front().due <= now) {
        std::pop_heap(calls_.begin(), calls_.end(), dueLater<DelayedCall>);
        dueCalls_.push_back(calls_.back());
        calls_.pop_back();
    }
    if (dueCalls_.empty()) return;
    // Calls due within the deadline slack of each other are due at the same time (summed frame
    // times differ by a hair from one asking frame to another): they run in the order asked.
    for (auto first = dueCalls_.begin(); first != dueCalls_.end();) {
        // The window is measured from the first call of the group: one due at 1.0 with seq 7 and
        // one due at 1.00000005 with seq 3 fall together, and seq 3 runs first.
        const double until = first->due + kTimeEpsilon;
        const auto last = std::find_if(first, dueCalls_.end(), [&](const DelayedCall& d) { return d.due > until; });
        std::sort(first, last, [](const DelayedCall& a, const DelayedCall& b) { return a.seq < b.seq; });
        first = last;
    }
    for (auto& d : dueCalls_) {
        Component* c = d.target.get();
        // An earlier call in the batch may have destroyed the target. Being disabled or inactive
        // does not hold a call back.
        if (!c || c->object().markedForDestroy()) continue;
        guard(*c, d.op->name.c_str(), [&] { d.op->invoke(*c, {}); });
    }
}

void Engine::runRoutines() {
    resumingRoutines_ = true;
    const double now = clock_.time + kTimeEpsilon;
    for (std::size_t k = 0; k < routines_.size(); ++k) {
        RunningRoutine& r = routines_[k];
        if (!r.handle) continue;
        // Left by stopRoutines, which only resets the owner; the frame is freed here, when the
        // routine is certainly not running.
        if (!r.owner) {
            r.handle.destroy();
            r.handle = {};
            continue;
        }
        // Every wait lasts at least until the next frame.
        if (r.startedFrame >= clock_.frameCount) continue;
        const auto& p = r.handle.promise();
        if (!p.waitFrame && p.wakeTime > now) continue;
        resumeRoutine(r);  // the list does not grow meanwhile: new routines wait in startedRoutines_
    }
    resumingRoutines_ = false;
    std::erase_if(routines_, [](const RunningRoutine& r) { return !r.handle; });
    // Joins the new routines to the main list once the walk is over. One may have been stopped
    // since it started, in which case its frame is freed instead.
    for (auto& r : startedRoutines_) {
        if (r.handle && !r.owner) {
            r.handle.destroy();
            r.handle = {};
        }
        if (r.handle) routines_.push_back(r);
    }
    startedRoutines_.clear();
}

// ---------------------------------------------------------------- input and contacts

void Engine::queuePointer(PointerKind kind, SceneObject& target, PointerEvent event) {
    // Held by handle, so a target destroyed before the next frame is skipped when the queue is
    // delivered.
    pointerQueue_.push_back({kind, Handle<SceneObject>(target), event});
}

void Engine::deliverPointer(PointerKind kind, SceneObject& target, const PointerEvent& event) {
    if (!target.activeInHierarchy()) return;
    // Goes by index and reads the size each time, because a hook may add components and so move
    // the vector's storage. Liveness is tested at each turn for the same reason: an earlier hook
    // may have ended a later component.
    for (std::size_t k = 0; k < target.components_.size(); ++k) {
        Component& c = *target.components_[k];
        if (!c.live_) continue;
        switch (kind) {
        case PointerKind::Press: guard(c, "onPointerPress", [&] { c.onPointerPress(event); }); break;
        case PointerKind::Release: guard(c, "onPointerRelease", [&] { c.onPointerRelease(event); }); break;
        case PointerKind::Click: guard(c, "onPointerClick", [&] { c.onPointerClick(event); }); break;
        }
    }
}

// Informs one side only; the other needs a call of its own with the objects exchanged. An inactive
// receiver gets nothing, not even the end of a contact.
void Engine::sendContact(SceneObject& to, ContactKind kind, SceneObject& other) {
    if (!to.activeInHierarchy()) return;
    const Contact contact{&other};
    for (std::size_t k = 0; k < to.components_.size(); ++k) {
        Component& c = *to.components_[k];
        if (!c.live_) continue;
        switch (kind) {
        case ContactKind::TriggerBegin: guard(c, "onTriggerBegin", [&] { c.onTriggerBegin(contact); }); break;
        case ContactKind::TriggerEnd: guard(c, "onTriggerEnd", [&] { c.onTriggerEnd(contact); }); break;
        case ContactKind::CollisionBegin: guard(c, "onCollisionBegin", [&] { c.onCollisionBegin(contact); }); break;
        case ContactKind::CollisionEnd: guard(c, "onCollisionEnd", [&] { c.onCollisionEnd(contact); }); break;
        }
    }
}

// ---------------------------------------------------------------- the frame

void Engine::runStepHookVirtually(Component* const* run, std::size_t count, StepHook hook) {
    for (std::size_t k = 0; k < count; ++k) {
        Component& c = *run[k];
        // The walk uses a snapshot, so a component ended by an earlier hook is still in it and has
        // to be passed over here.
        if (!c.live_ || !c.firstFrameDone_) continue;
        c.engine().guard(c, stepHookName(hook), [&] {
            switch (hook) {
            case kFixedStepHook: c.onFixedStep(); break;
            case kFrameHook: c.onFrame(); break;
            case kAfterFrameHook: c.onAfterFrame(); break;
            default: break;
            }
        });
    }
}

void Engine::runLiveHooks(HookList& list) {
    // A copy: hooks may bring components to life or end them while we walk. Refreshed only when
    // the list changed since, so a steady scene walks the same copy frame after frame.
    if (list.changed) {
        list.snapshot.assign(list.live.begin(), list.live.end());
        list.runs.clear();
        // Groups neighbours with the same runner, so each stretch costs one indirect call. Runners
        // A, A, B, A become the runs (0, 2), (2, 1) and (3, 1); sorting them together would break
        // the live order.
        for (std::size_t k = 0; k < list.snapshot.size(); ++k) {
            StepRunner runner = list.snapshot[k]->stepRunner_;
            if (!list.runs.empty() && list.runs.back().runner == runner)
                ++list.runs.back().count;
            else
                list.runs.push_back({k, 1, runner});
        }
        list.changed = false;
    }
    for (const HookList::Run& run : list.runs) run.runner(list.snapshot.data() + run.first, run.count, list.hook);
}

void Engine::runFirstFrames() {
    // Loop: a first-frame hook may bring new components to life, which get theirs this frame too.
    while (!firstFrameQueue_.empty()) {
        // Hooks queue newcomers in the emptied queue, not in the batch being walked. Swapping also
        // lets both vectors keep their capacity.
        firstFrameBatch_.swap(firstFrameQueue_);
        std::sort(firstFrameBatch_.begin(), firstFrameBatch_.end(), [](const Handle<Component>& a, const Handle<Component>& b) {
            const Component *ca = a.get(), *cb = b.get();
            // Handles whose component is gone sort to the end, which keeps the comparison a
            // consistent ordering.
            if (!ca || !cb) return ca != nullptr && cb == nullptr;
            return liveOrder(ca, cb);
        });
        for (auto& h : firstFrameBatch_) {
            Component* c = h.get();
            if (!c) continue;
            c->firstFrameQueued_ = false;
            if (!c->live_ || c->firstFrameDone_) continue;  // queued again when it comes back to life
            // Going at the end of this frame: it never starts, so it runs no per-step hook either.
            if (c->object().markedForDestroy()) continue;
            // Set before the hook, so a failure in it does not make it run again, and the step
            // hooks are open to the component from here on.
            c->firstFrameDone_ = true;
            guard(*c, "onFirstFrame", [&] { c->onFirstFrame(); });
        }
        firstFrameBatch_.clear();
    }
}

// Turns uneven frames into equal steps and carries the rest over. With 1/60 s frames and a 0.02 s
// step, the first frame runs none and the next five run one each, which uses up the 0.1 s. The
// slack lets the sixth frame qualify despite rounding.
void Engine::runFixedSteps() {
    clock_.fixedAccumulator += clock_.scaledDelta;
    int steps = 0;
    while (clock_.fixedAccumulator + kTimeEpsilon >= clock_.fixedStep && clock_.fixedStep > 0) {
        // With the defaults, a frame of 0.5 s runs 8 steps for 0.16 s, and the remaining 0.34 s is
        // dropped.
        if (steps == clock_.maxFixedStepsPerFrame) {
            clock_.fixedAccumulator = 0.0;  // drop the backlog instead of spiralling
            break;
        }
        clock_.fixedAccumulator -= clock_.fixedStep;
        ++steps;
        // While this is set, the clock's deltaTime gives the fixed step to hooks and systems
        // alike.
        clock_.inFixedStep = true;
        runLiveHooks(hookLists_[kFixedStepList]);
        for (System* s : systems_) s->fixedStep(clock_.fixedStep);
        clock_.inFixedStep = false;
    }
}

void Engine::endOfFrame() {
    destroyMarked();
    for (auto& load : backgroundLoads_) {
        if (load->done_) continue;
        // Progress rises by 0.3 per frame and stops at 0.9 until the scene is switched in; from 0
        // that takes three frames.
        load->progress_ = std::min(0.9f, load->progress_ + 0.3f);
        // A scene already requested goes first; the background load keeps its 0.9 and tries again
        // next frame.
        if (load->progress_ >= 0.9f && load->allowActivation && pendingIndex_ < 0) pendingIndex_ = load->index_;
    }
    if (pendingIndex_ >= 0) {
        // Copied because switchScene clears the request, and a hook of the new scene may set
        // another.
        const int index = pendingIndex_;
        switchScene(index);
        destroyMarked();  // what the new scene's creation hooks destroyed never reaches a frame
        // One switch completes every ready load of this scene, so two requests for it do not build
        // it twice.
        for (auto& load : backgroundLoads_)
            if (load->index_ == index && load->progress_ >= 0.9f && load->allowActivation) {
                load->progress_ = 1.0f;
                load->done_ = true;
            }
        std::erase_if(backgroundLoads_, [](const std::shared_ptr<SceneLoad>& l) { return l->done_; });
    }
}

// One frame, in this order (docs/architecture.md gives the reasons):
//  1. queued input  2. first-frame hooks  3. fixed steps (hooks, physics, contacts)
//  4. per-frame updates  5. delayed calls, then timed routines  6. after-update hooks
//  7. render  8. destruction, then a requested scene switch.
void Engine::frame(double frameDuration) {
    // With several engines alive, the one whose frame is running counts as current.
    g_current = this;
    clock_.frameDuration = frameDuration;
    clock_.scaledDelta = frameDuration * clock_.timeScale;
    clock_.time += clock_.scaledDelta;
    clock_.unscaledTime += frameDuration;
    ++clock_.frameCount;

    // Events queued by the hooks during delivery go to the other vector and are delivered next
    // frame.
    pointerBatch_.swap(pointerQueue_);
    for (auto& p : pointerBatch_)
        if (SceneObject* o = p.target.get()) deliverPointer(p.kind, *o, p.event);
    pointerBatch_.clear();

    runFirstFrames();
    runFixedSteps();

    runLiveHooks(hookLists_[kFrameList]);
    for (System* s : systems_) s->frameUpdate(clock_.scaledDelta);

    runDelayedCalls();
    runRoutines();

    runLiveHooks(hookLists_[kAfterFrameList]);

    for (System* s : systems_) s->render();
    endOfFrame();
}

}  // namespace cb
