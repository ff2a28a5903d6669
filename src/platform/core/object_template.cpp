/*
 * Runs the stored recipe in the given scene, then sets position and rotation on the root it
 * returns, overwriting any the recipe gave it.
 */
#include "platform/core/object_template.hpp"

namespace cb {

CB_REGISTER(ObjectTemplate, Entity) { t.field("name", &ObjectTemplate::name); }

SceneObject& ObjectTemplate::makeCopy(Scene& scene, glm::vec3 position, const glm::quat& rotation) const {
    if (!recipe) throw MissingReference("object template '" + name + "' has no recipe");
    SceneObject& copy = recipe(scene);
    copy.transform().setPosition(position);
    copy.transform().setRotation(rotation);
    return copy;
}

}  // namespace cb
