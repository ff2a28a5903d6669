#pragma once
// A loaded scene: its objects in creation order, and the assets its builder made.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/scene_object.hpp"

namespace cb {

class Engine;

class Scene {
public:
    Scene(Engine& engine, std::string name, int buildIndex);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Engine& engine() const { return *engine_; }
    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    // Hooks fire only once the builder has finished and the scene went live.
    bool isLive() const { return live_; }

    SceneObject& createObject(std::string name, SceneObject* parent = nullptr);
    const std::vector<std::unique_ptr<SceneObject>>& objects() const { return objects_; }
    std::vector<SceneObject*> roots() const;
    // "a/b/c": names from a root; nullptr when nothing is there.
    SceneObject* find(std::string_view path) const;

    // Assets (materials, textures, clips, ...) live as long as the scene that made them.
    template <class T, class... A> T& createAsset(A&&... args) {
        auto a = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *a;
        assets_.push_back(std::move(a));
        return ref;
    }

private:
    friend class Engine;
    void goLive();
    void removeObject(SceneObject& object);

    Engine* engine_;
    std::string name_;
    int buildIndex_;
    bool live_ = false;
    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::vector<std::unique_ptr<Entity>> assets_;
};

using SceneBuilder = std::function<void(Scene&)>;

}  // namespace cb
