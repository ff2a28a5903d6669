/*
 * Works out whether an object is effectively active and tells the engine about its components when
 * that changes. setActive() and refreshActive() both end in applyActive(), which handles the
 * object's components before its children. attach() reports a component at once if its object is
 * already active.
 */
#include "platform/core/scene_object.hpp"

#include "platform/core/engine.hpp"
#include "platform/core/scene.hpp"

namespace cb {

SceneObject::SceneObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)), transform_(*this) {}

SceneObject::~SceneObject() = default;

std::string SceneObject::path() const {
    std::string p = name_;
    for (const Transform* t = transform_.parent(); t; t = t->parent()) p = t->object().name() + "/" + p;
    return p;
}

SceneObject* SceneObject::parent() const { return transform_.parent() ? &transform_.parent()->object() : nullptr; }

SceneObject* SceneObject::child(std::size_t k) const {
    Transform* t = transform_.child(k);
    return t ? &t->object() : nullptr;
}

void SceneObject::setParent(SceneObject* parent, bool keepWorld) {
    transform_.setParent(parent ? &parent->transform_ : nullptr, keepWorld);
}

// Under an inactive parent this changes only the object's own flag; no hook fires until the parent
// becomes active.
void SceneObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    refreshActive();
}

bool SceneObject::shouldBeActive() const {
    const SceneObject* p = parent();
    // Reads the parent's stored flag rather than walking up, so a parent must be updated before
    // its children.
    return activeSelf_ && !markedForDestroy_ && scene_->isLive() && (p ? p->activeInHierarchy_ : true);
}

void SceneObject::refreshActive() { applyActive(shouldBeActive()); }

void SceneObject::applyActive(bool active) {
    if (activeInHierarchy_ == active) return;
    // Stored before any hook runs: a nested setActive() compares against it, and the children read
    // it.
    activeInHierarchy_ = active;
    Engine& engine = scene_->engine();
    // Index loops: hooks may add components or children while we walk.
    for (std::size_t k = 0; k < components_.size(); ++k) {
        if (activeInHierarchy_ != active) return;  // a hook flipped us back; that call finished the work
        if (active)
            engine.componentBecameActive(*components_[k]);
        else
            engine.componentBecameInactive(*components_[k], true);
    }
    for (std::size_t k = 0; k < transform_.childCount(); ++k) {
        if (activeInHierarchy_ != active) return;
        // Each child decides for itself, so one switched off by its own flag stays inactive and
        // its subtree is not visited.
        transform_.child(k)->object().refreshActive();
    }
}

void SceneObject::attach(std::unique_ptr<Component> c) {
    Component& ref = *c;
    ref.object_ = this;
    // One counter serves the whole engine, so numbers rise in attach order across objects and
    // scenes.
    ref.seq_ = scene_->engine().nextSeq_++;
    // A subclass without a table of its own may override any hook its registered base does not.
    const TypeInfo& type = ref.type();
    // Compares the dynamic class with the registered one. An unregistered subclass reports its
    // base's table, whose runner would call the base's hooks directly and miss the overrides; it
    // gets all three hook bits (7) and virtual calls instead.
    const bool ownTable = typeid(ref) == type.cppType();
    ref.stepHooks_ = ownTable ? type.stepHooks() : kAllStepHooks;
    ref.stepRunner_ = ownTable ? type.stepRunner() : &Engine::runStepHookVirtually;
    components_.push_back(std::move(c));
    // Comes last because hooks may run here and need the owner, sequence number and runner in
    // place.
    if (activeInHierarchy_) scene_->engine().componentBecameActive(ref);
}

// Returns the first match in attach order; a component of a derived class counts as its base.
Component* SceneObject::getComponent(const TypeInfo& type) const {
    for (auto& c : components_)
        if (c->type().isA(type)) return c.get();
    return nullptr;
}

CB_REGISTER(SceneObject, Entity) {
    // Goes through setActive(), so a change made by name fires hooks too.
    t.property("active", [](const SceneObject& o) { return o.activeSelf(); }, [](SceneObject& o, bool v) { o.setActive(v); });
    t.property("activeInHierarchy", [](const SceneObject& o) { return o.activeInHierarchy(); }, nullptr);
    t.property("name", [](const SceneObject& o) { return o.name(); }, [](SceneObject& o, const std::string& v) { o.setName(v); });
    t.property("tag", [](const SceneObject& o) { return o.tag(); }, [](SceneObject& o, const std::string& v) { o.setTag(v); });
}

}  // namespace cb
