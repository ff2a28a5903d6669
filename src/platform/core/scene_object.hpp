#pragma once
// Scene objects: a name, a tag, an active flag, a transform and components.
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/transform.hpp"

namespace cb {

class Scene;

class SceneObject final : public Entity {
    CB_CLASS(SceneObject)
    SceneObject(Scene& scene, std::string name);
    ~SceneObject() override;

    const std::string& name() const { return name_; }
    void setName(std::string name) {
        name_ = std::move(name);
        Transform::treeChanged();
    }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    std::string describe() const override { return "'" + name_ + "'"; }
    std::string path() const;  // names from the scene root, joined by '/'

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Fires activation or deactivation hooks wherever active-in-hierarchy changes, children included.
    void setActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene& scene() const { return *scene_; }
    SceneObject* parent() const;
    std::size_t childCount() const { return transform_.childCount(); }
    SceneObject* child(std::size_t k) const;
    void setParent(SceneObject* parent, bool keepWorld = false);

    template <class T, class... A> T& addComponent(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    Component* getComponent(const TypeInfo& type) const;
    template <class T> T* getComponent() const {
        const TypeInfo* own = ownTable<T>();
        for (auto& c : components_)
            if (T* t = as<T>(c.get(), own)) return t;
        return nullptr;
    }
    // This object first, then its descendants depth first; inactive ones only when asked.
    template <class T> T* componentInDescendants(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* t = getComponent<T>()) return t;
        for (Transform* c : transform_.children())
            if (T* t = c->object().componentInDescendants<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T> void componentsInDescendants(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return;
        const TypeInfo* own = ownTable<T>();
        for (auto& c : components_)
            if (T* t = as<T>(c.get(), own)) out.push_back(t);
        for (Transform* c : transform_.children()) c->object().componentsInDescendants(out, includeInactive);
    }

    bool markedForDestroy() const { return markedForDestroy_; }
    // Recomputes active-in-hierarchy from the parent and fires hooks on a change.
    void refreshActive();

private:
    friend class Scene;
    friend class Engine;
    // T's class table when T registered one of its own, so that the tables answer "is it a T"
    // without a dynamic_cast (name compares) per component; else nothing, and dynamic_cast does.
    template <class T> static const TypeInfo* ownTable() {
        if constexpr (std::is_base_of_v<Component, T> && requires { T::staticType(); }) {
            const TypeInfo& t = T::staticType();
            if (t.cppType() == typeid(T)) return &t;
        }
        return nullptr;
    }
    template <class T> static T* as(Component* c, const TypeInfo* own) {
        if constexpr (std::is_base_of_v<Component, T>)
            if (own) return c->type().isA(*own) ? static_cast<T*>(c) : nullptr;
        return dynamic_cast<T*>(c);
    }
    void attach(std::unique_ptr<Component> c);
    // Active self, not being destroyed, in a live scene, under an active parent.
    bool shouldBeActive() const;
    void applyActive(bool active);

    Scene* scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool markedForDestroy_ = false;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace cb
