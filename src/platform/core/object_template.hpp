#pragma once
// A scene object template: a recipe that builds a fresh copy of an object tree in a scene, for
// components that place copies of something at run time (the scene editor's role at build time).
#include <functional>
#include <string>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/core/scene.hpp"

namespace cb {

class ObjectTemplate : public Entity {
    CB_CLASS(ObjectTemplate)
    using Recipe = std::function<SceneObject&(Scene&)>;
    ObjectTemplate() = default;
    ObjectTemplate(std::string name, Recipe recipe) : name(std::move(name)), recipe(std::move(recipe)) {}

    std::string name;
    Recipe recipe;  // builds the copy's root (and its children) in the scene given

    // A new copy in `scene` at that world pose. Its components come to life as the scene's rules
    // say (at once in a live scene). Throws MissingReference when the template has no recipe.
    SceneObject& makeCopy(Scene& scene, glm::vec3 position, const glm::quat& rotation) const;
    std::string describe() const override { return "ObjectTemplate '" + name + "'"; }
};

}  // namespace cb
