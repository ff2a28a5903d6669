/*
 * Keeps the objects of a scene in one flat list in creation order, while parent links live in
 * their transforms. Objects made before goLive() stay inactive, since activity needs a live scene;
 * goLive() then sets the flags and hands active components to the engine. Later objects take their
 * state on creation.
 */
#include "platform/core/scene.hpp"

#include <algorithm>

#include "platform/core/engine.hpp"

namespace cb {

Scene::Scene(Engine& engine, std::string name, int buildIndex)
    : engine_(&engine), name_(std::move(name)), buildIndex_(buildIndex) {}

Scene::~Scene() {
    // Children before parents is not needed: no destructor walks the hierarchy.
    objects_.clear();
    // Cleared after the objects, so assets still exist while component destructors run.
    assets_.clear();
}

SceneObject& Scene::createObject(std::string name, SceneObject* parent) {
    auto o = std::make_unique<SceneObject>(*this, std::move(name));
    SceneObject& ref = *o;
    objects_.push_back(std::move(o));
    // Linked before refreshActive(), which reads the parent's flag: a child of an inactive parent
    // starts inactive.
    if (parent) ref.transform_.setParent(&parent->transform_, false);
    ref.refreshActive();
    return ref;
}

std::vector<SceneObject*> Scene::roots() const {
    std::vector<SceneObject*> out;
    for (auto& o : objects_)
        if (!o->parent()) out.push_back(o.get());
    return out;
}

// "a/b" matches root "a", then its child "b". The first match at each level is final: with two
// roots named "a", the second is not tried. An empty path gives nullptr.
SceneObject* Scene::find(std::string_view path) const {
    SceneObject* at = nullptr;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        SceneObject* next = nullptr;
        if (!at) {
            for (auto& o : objects_)
                if (!o->parent() && !o->markedForDestroy() && o->name() == part) { next = o.get(); break; }
        } else {
            for (Transform* c : at->transform().children())
                if (!c->object().markedForDestroy() && c->object().name() == part) { next = &c->object(); break; }
        }
        if (!next) return nullptr;
        at = next;
    }
    return at;
}

void Scene::goLive() {
    live_ = true;
    // Flags first, top-down; then hooks in creation order, skipping what a hook has hidden since.
    for (auto& o : objects_) o->activeInHierarchy_ = o->shouldBeActive();
    // Indexed, with the size read again each time, because a hook that creates an object grows the
    // list and would invalidate iterators.
    for (std::size_t k = 0; k < objects_.size(); ++k) {
        SceneObject& o = *objects_[k];
        for (std::size_t c = 0; c < o.components_.size() && o.activeInHierarchy_; ++c)
            engine_->componentBecameActive(*o.components_[c]);
    }
}

// Erasing destroys the object, so the reference dangles afterwards.
void Scene::removeObject(SceneObject& object) {
    auto it = std::find_if(objects_.begin(), objects_.end(), [&](auto& p) { return p.get() == &object; });
    if (it != objects_.end()) objects_.erase(it);
}

}  // namespace cb
